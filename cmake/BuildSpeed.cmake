# How the tree is built fast. Nothing here changes what any program does or which warnings the build shows:
# it only chooses tools and shares work between targets.

# ccache where the machine has it; the build never depends on it.
find_program(QUELBOR_CCACHE ccache)
if(QUELBOR_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${QUELBOR_CCACHE})
endif()

# The fastest linker at hand: some fifty programs each link against the large Qt libraries.
include(CheckLinkerFlag)
foreach(linker mold lld)
    check_linker_flag(CXX -fuse-ld=${linker} QUELBOR_LINKER_${linker})
    if(QUELBOR_LINKER_${linker})
        add_link_options(-fuse-ld=${linker})
        break()
    endif()
endforeach()

# Debug information: "full" for a developer's debugger, "lines" (line tables only: backtraces and sanitizer
# reports still name every function, file and line) where nobody debugs, as in CI.
set(QUELBOR_DEBUG_INFO full CACHE STRING "Debug information of RelWithDebInfo builds: full or lines")
set_property(CACHE QUELBOR_DEBUG_INFO PROPERTY STRINGS full lines)
if(QUELBOR_DEBUG_INFO STREQUAL "lines")
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_RELWITHDEBINFO
        "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")
elseif(NOT QUELBOR_DEBUG_INFO STREQUAL "full")
    message(FATAL_ERROR "QUELBOR_DEBUG_INFO must be full or lines, not ${QUELBOR_DEBUG_INFO}")
endif()

# The sanitizer build is optimised as the sanitizers' own guides advise (-O1): its reports keep every frame,
# and instrumented code compiles in about half the time of -O2. The normal build keeps -O2, as shipped.
if(QUELBOR_SANITIZE)
    string(REGEX REPLACE "(^| )-O2( |$)" "\\1-O1\\2" CMAKE_CXX_FLAGS_RELWITHDEBINFO
        "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")
endif()

# Precompiled headers: the Qt and standard headers nearly every source includes are parsed once per build,
# not once per source. Two sets, so a library of Qt Core alone never sees a widget: "core" and "widgets"
# (which every test uses, whatever it links). Each set is compiled once, in a target of its own, and reused.
set(quelbor_pch_core_headers
    <algorithm> <functional> <memory> <optional> <utility> <vector>
    <QByteArray> <QDate> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QHash> <QList> <QLocale>
    <QMetaType> <QObject> <QPointer> <QRegularExpression> <QString> <QStringList> <QTimer> <QVariant>)
set(quelbor_pch_widgets_headers ${quelbor_pch_core_headers}
    <QApplication> <QColor> <QComboBox> <QDialog> <QFont> <QFrame> <QHBoxLayout> <QHeaderView> <QImage>
    <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QPainter> <QPushButton> <QRadioButton> <QScrollBar>
    <QStandardItemModel> <QToolButton> <QTreeView> <QVBoxLayout> <QWidget>)

option(QUELBOR_UNITY_BUILD "Compile each library's sources in batches" ON)
option(QUELBOR_PRECOMPILED_HEADERS "Share precompiled Qt and standard headers between targets" ON)
set(quelbor_pch_source ${CMAKE_BINARY_DIR}/quelbor_pch.cpp)
file(CONFIGURE OUTPUT ${quelbor_pch_source}
    CONTENT "// The precompiled headers' own target compiles nothing else.\n")
foreach(kind core widgets)
    add_library(quelbor_pch_${kind} OBJECT ${quelbor_pch_source})
    set_target_properties(quelbor_pch_${kind} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    if(QUELBOR_PRECOMPILED_HEADERS)
        target_precompile_headers(quelbor_pch_${kind} PRIVATE ${quelbor_pch_${kind}_headers})
    endif()
endforeach()
# The compiler refuses a precompiled header made with a definition the using source lacks, so both sets are
# made with Qt Core's definitions alone (every target has them); the widget set only borrows the include
# folders of Qt Gui and Qt Widgets, whose headers look at no QT_*_LIB definition.
target_link_libraries(quelbor_pch_core PRIVATE Qt6::Core)
target_link_libraries(quelbor_pch_widgets PRIVATE Qt6::Core)
target_include_directories(quelbor_pch_widgets SYSTEM PRIVATE
    $<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)

# quelbor_use_precompiled_headers(<target> <core|widgets>)
function(quelbor_use_precompiled_headers target kind)
    if(QUELBOR_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} REUSE_FROM quelbor_pch_${kind})
    endif()
endfunction()
