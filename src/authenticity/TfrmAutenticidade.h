#pragma once

#include "authenticity/NoteAuthenticity.h"
#include "presentation/GridSaveAs.h"

#include <QDialog>
#include <memory>

class QStandardItemModel;
namespace Ui {
class TfrmAutenticidade;
}

// The verdicts of a batch of notes: one line per note with its key, number, day, value, "Autêntico", "Com
// problemas" or "Sem XML" and what is wrong first; the five checks of the selected note below the list (and,
// hidden at first, as columns of their own); the counts as a status line. The list is saved as the main
// window saves its grid. It frees itself when closed.
class TfrmAutenticidade : public QDialog
{
    Q_OBJECT
public:
    // A new window, which becomes frmAutenticidade, shown modally; returns when it has closed and freed
    // itself.
    static void execute(const NoteAuthenticity::Batch& batch, QWidget* parent = nullptr);

    explicit TfrmAutenticidade(const NoteAuthenticity::Batch& batch, QWidget* parent = nullptr);
    ~TfrmAutenticidade() override;

    QStandardItemModel* listModel() const { return m_model; }
    // The five checks of one note of the batch, one line each, as the text below the list shows them.
    static QString checksText(const NfeAuthenticityVerdict& verdict);

    // Handlers, as the window's events run them.
    void btnSalvarClick(); // "Salvar Lista": the verdicts as Excel, HTML or text
    void grdAutenticidadeFocusedRowChanged(int sourceRow); // the selected note's five checks below the list

private:
    void setUpGrid();
    void fillList();

    std::unique_ptr<Ui::TfrmAutenticidade> m_ui;
    NoteAuthenticity::Batch m_batch;
    QStandardItemModel* m_model;
    GridSaveAs m_saveAs;
};

extern TfrmAutenticidade* frmAutenticidade;
