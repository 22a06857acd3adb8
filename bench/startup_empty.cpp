// The floor of the start-up measure: a program that does nothing, linked against the program's libraries
// (every one of them loaded, used or not), so launching it costs what loading them does.

#include <cstdio>

int main()
{
    std::puts("shown");
    return 0;
}
