/*
 * Replaces the English texts built into the grid, its filter dialogs and its editors with
 * Portuguese ones. The wording is held as plain data in one table, and a single loop hands that
 * table row by row to ComponentTexts, which is the only place the replacements go. Each row names
 * a component family, the built-in English text and the text to put in its place, so a change of
 * wording touches the table and leaves the loop alone.
 */
#include "presentation/PortugueseComponentTexts.h"

#include "components/core/ComponentTexts.h"

// The table is built on the first call and lives until the program ends, so the returned reference
// stays good and later calls cost nothing. C++ makes the initialisation of a local static happen
// once even if two threads arrive together. The list is const: callers can walk it but not alter a
// text through it.
const QList<PortugueseComponentTexts::Row>& PortugueseComponentTexts::rows()
{
    // The family is part of what identifies a text: "AND" stands under both FilterControl and
    // CustomFilter, and "True" under both CheckBox and Editor, each with a row of its own. No pair
    // of family and English text occurs twice, so no row overrides another and their order carries
    // no meaning; keep it so when adding one. Replacements do repeat: "like" and "in" both become
    // "Contém", so the English text cannot be worked out from the Portuguese. An empty
    // replacement, as for "to represent any single character", is a deliberate value that
    // install() passes on like the others.
    static const QList<Row> table = {
        // Filter control, custom filter dialog and filter builder
        { "FilterControl", "AND", "E" },
        { "FilterControl", "OR", "OU" },
        { "FilterControl", "Filter", "Filtro" },
        { "FilterControl", "Add &Condition", "Inclui &Condição" },
        { "FilterControl", "Add &Group", "Inclui &Groupo" },
        { "FilterControl", "&Remove Row", "&Remove linha" },
        { "FilterControl", "Clear &All", "Apaga &Todos" },
        { "FilterControl", "press the button to add a new condition",
            "Precione o botão <Incluir> p / nova condição" },
        { "FilterControl", "applies to the following conditions", "Aplica-se às seguintes condições" },
        { "FilterControl", "<root>", "<Raiz>" },
        { "FilterControl", "<empty>", "<Vazio>" },
        { "CustomFilter", "Custom Filter", "Configurar Filtro" },
        { "FilterControl", "Invalid value", "Valor invalido" },
        { "CustomFilter", "Use", "Usar Para Pesquisar" },
        { "CustomFilter", "to represent any single character", "" },
        { "CustomFilter", "to represent any series of characters", "" },
        { "CustomFilter", "AND", "E" },
        { "CustomFilter", "OR", "OU" },
        { "CustomFilter", "Show rows where:", "Criar Filtro Para:" },
        { "FilterBuilder", "Filter builder", "Construtor de filtro" },
        { "FilterBuilder", "Open an existing filter", "Open and  existing filter" },
        { "FilterBuilder", "Save the active filter to file", "Salvar Configuração do Filtro" },
        { "FilterBuilder", "&Save As...", "&Salvar Como..." },
        { "FilterBuilder", "&Open...", "&Abrir..." },
        { "FilterBuilder", "&Apply", "&Aplicar" },
        { "FilterControl", "Cancel", "Cancelar" },
        { "FilterBuilder", "Filters (*.flt)|*.flt", "Filters(*.flt)|*.flt" },

        // Grid
        { "Grid", "Confirm", "Confirme" },
        { "Grid", "Delete record?", "Deletar  Registro?" },
        { "Grid", "Delete all selected records?", "Deletar Todos os Registros Selecionados?" },
        { "Grid", "Click here to add a new row", "Click Aqui para Adicionaruma Coluna nova" },
        { "Grid", "<Filter is Empty>", "<O filtro está vazio>" },
        { "Grid", "Customization", "Configuraçao" },
        { "Grid", "Columns", "Colunas" },
        { "GridGroupByBox", "Drag a column header here to group by that column",
            "Arraste os cabeçalhos da colunas aqui, para agrupamentos!" },
        { "Grid", "Customize...", "Configurar..." },
        { "Grid", "Bands", "Faixas" },
        { "Grid", "Missing an intermediary component!\r\nPlease add a %s component to the form.",
            "Faltando um componente! \r\n Por favor adicione um componente de %s ao formulário" },
        { "Grid", "cxGrid does not exist", "Grade não existe" },
        { "Grid", "Component does not exist", "Componente não existe" },
        { "Grid", "Import error", "Erro ao importar" },
        { "Grid", "Grid view does not exist", "Visualização da grade não existe" },
        { "Grid", "Active grid level does not exist", "O nível ativo da grade não existe" },
        { "Grid", "Can't create the export output file", "Não posso criar arquivo  de exportação" },
        { "Grid",
            "ExtLookupComboBox|Represents an ultra-advanced lookup using the QuantumGrid as its drop down "
            "control",
            "ExtLookupComboBox|Representa um lookup ultra-avançado que usa o QuantumGrid  como base" },

        // Editors
        { "CheckBox", "True", "Verdadeiro" },
        { "CheckBox", "False", "Falso" },
        { "Editor", "True", "Verdadeiro" },
        { "Editor", "False", "Falso" },
        { "DateEdit", "Today", "Hoje" },
        { "DateEdit", "Clear", "Apagar" },
        { "DateEdit", "Invalid Date", "Data Invalida" },

        // Words the date editor accepts in place of a date
        { "DateWords", "today", "Hoje" },
        { "DateWords", "Sunday", "Domingo" },
        { "DateWords", "Monday", "Segunda" },
        { "DateWords", "Tuesday", "Terça" },
        { "DateWords", "Wednesday", "Quarta" },
        { "DateWords", "Thursday", "Quinta" },
        { "DateWords", "Friday", "Sexta" },
        { "DateWords", "Saturday", "Sabado" },
        { "DateWords", "first", "Primeiro" },
        { "DateWords", "second", "segundos" },
        { "DateWords", "now", "Agora" },

        // Filter operators and the entries of a column's filter list
        { "FilterOperator", "equals", "=" },
        { "FilterOperator", "does not equal", "!=" },
        { "FilterOperator", "is less than", "<" },
        { "FilterOperator", "is less than or equal to", "<=" },
        { "FilterOperator", "is greater than", ">" },
        { "FilterOperator", "is greater than or equal to", ">=" },
        { "FilterOperator", "like", "Contém" },
        { "FilterOperator", "not like", "Não Contém" },
        { "FilterOperator", "between", "Entre" },
        { "FilterOperator", "not between", "Não Entre" },
        { "FilterOperator", "in", "Contém" },
        { "FilterOperator", "not in", "Não Contém" },
        { "FilterOperator", "blank", "Nulo" },
        { "FilterOperator", "is blank", "Nulo" },
        { "FilterOperator", "is not blank", "Não Nulo" },
        { "FilterList", "(All)", "Todos" },
        { "FilterList", "(Custom...)", "Personalizar" },
        { "FilterList", "(Blanks)", "Nulos" },
        { "FilterList", "(NonBlanks)", "Não Nulos" },

        // Every other text a user meets in the grid, its filter dialogs and editors
        { "FilterOperator", "begins with", "Começa com" },
        { "FilterOperator", "does not begin with", "Não começa com" },
        { "FilterOperator", "ends with", "Termina com" },
        { "FilterOperator", "does not end with", "Não termina com" },
        { "FilterOperator", "contains", "Contém o texto" },
        { "FilterOperator", "does not contain", "Não contém o texto" },
        { "FilterControl", "NOT AND", "NÃO E" },
        { "FilterControl", "NOT OR", "NÃO OU" },
        { "FilterControl", "Can't build filter from source", "Não foi possível montar o filtro do arquivo" },
        { "FilterControl", "untitled.flt", "sem título.flt" },
        { "Grid", "Group By This Field", "Agrupar por Esta Coluna" },
        { "Grid", "Remove from grouping", "Remover do Agrupamento" },
        { "DateEdit", "Calendar", "Calendário" },
        { "DirectoryEdit", "Browse", "Procurar Diretório" },

        // Kept as they are: "OK" reads the same in Portuguese and "flt" is the filter files' extension. The
        // rest belong to memo and picture editors and grid levels that this program never shows, and to date
        // words typed rather than read.
        { "FilterControl", "OK", "OK" },
        { "FilterControl", "flt", "flt" },
        { "Grid", "You cannot create recursive levels", "You cannot create recursive levels" },
        { "Editor", "&OK", "&OK" },
        { "Editor", "&Cancel", "&Cancel" },
        { "Editor", "&Close", "&Close" },
        { "Editor", "(MEMO)", "(MEMO)" },
        { "Editor", "(memo)", "(memo)" },
        { "Editor", "(PICTURE)", "(PICTURE)" },
        { "Editor", "(picture)", "(picture)" },
        { "Editor", "Cu&t", "Cu&t" },
        { "Editor", "&Copy", "&Copy" },
        { "Editor", "&Paste", "&Paste" },
        { "Editor", "&Delete", "&Delete" },
        { "Editor", "&Load...", "&Load..." },
        { "Editor", "Save &As...", "Save &As..." },
        { "DateWords", "yesterday", "yesterday" },
        { "DateWords", "tomorrow", "tomorrow" },
        { "DateWords", "third", "third" },
        { "DateWords", "fourth", "fourth" },
        { "DateWords", "fifth", "fifth" },
        { "DateWords", "sixth", "sixth" },
        { "DateWords", "seventh", "seventh" },
        { "DateWords", "bom", "bom" },
        { "DateWords", "eom", "eom" },
    };
    // Handed out by reference, which is sound only because the list is static; an ordinary local
    // would be gone by the time the caller read it.
    return table;
}

// Passes on the whole table at each call, with no check for an earlier one; a second call hands
// over exactly the same texts again. Rows whose replacement equals the English text, such as "OK",
// are passed on too, without being singled out.
void PortugueseComponentTexts::install()
{
    // The loop binds to the list by reference and copies no row. If nothing has asked for the
    // table before, it is built here.
    for (const Row& row : rows()) {
        // The row { "Grid", "Columns", "Colunas" } arrives as family "Grid", built-in text
        // "Columns" and replacement "Colunas". The literals are read as UTF-8, which the accented
        // letters depend on: "Condição" is ten bytes but eight characters, since ç and ã take two
        // bytes each, and a Latin-1 reading would show ten characters. The source must therefore
        // stay compiled with UTF-8 literals. An empty literal comes out as an empty string, not a
        // null one.
        ComponentTexts::install(QString::fromUtf8(row.family), QString::fromUtf8(row.builtIn),
            QString::fromUtf8(row.replacement));
    }
}
