#pragma once

#include "import/ImportPreview.h"
#include "ui/GradientWindow.h"

#include <memory>

class Program;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

// "匯入": brings a bank or card statement or an e-invoice file into the current ledger. The
// user picks the file, says once which column of an unknown statement is what, looks at the
// preview (what is new, imported before, a possible duplicate, 作廢) with a category on every
// row, and only 匯入 writes.
class TImport_Form : public GradientDialog
{
    Q_OBJECT
public:
    explicit TImport_Form(Program &program, QWidget *parent = nullptr);
    ~TImport_Form() override;

    // Asks for a file and opens it; false when the user cancelled or the file was refused.
    bool chooseFile();
    // Reads the file and shows the column step or the preview; false (after saying why) when
    // there is nothing to import.
    bool loadFile(const QString &path);
    ImportPreview *preview() const { return m_preview.get(); }

    // The column step.
    QStackedWidget *Pages = nullptr;
    QComboBox *cbbDate = nullptr;
    QComboBox *cbbDescription = nullptr;
    QComboBox *cbbOut = nullptr;
    QComboBox *cbbIn = nullptr;
    QComboBox *cbbAmount = nullptr;
    QComboBox *cbbRemark = nullptr;
    QRadioButton *rbCard = nullptr;
    QRadioButton *rbBank = nullptr;
    QLabel *lblYear = nullptr;
    QSpinBox *spnYear = nullptr;
    QTableWidget *tblSample = nullptr;
    QPushButton *btnNext = nullptr;
    void btnNextClick();

    // The preview.
    QLabel *lblFile = nullptr;
    QTableWidget *tblRows = nullptr;
    QCheckBox *chkSplit = nullptr;
    QComboBox *cbbKind = nullptr;
    QComboBox *cbbMain = nullptr;
    QComboBox *cbbSub = nullptr;
    QPushButton *btnUnmatched = nullptr;
    QPushButton *btnSelected = nullptr;
    QPushButton *btnSameStore = nullptr;
    QLabel *lblSummary = nullptr;
    QPushButton *btnImport = nullptr;
    QPushButton *btnCancel = nullptr;
    void btnImportClick();

    // The text the state column shows for a row.
    static QString stateText(const PreviewRow &row);

private:
    void buildMappingPage(QWidget *page);
    void buildPreviewPage(QWidget *page);
    void showMapping(const ImportFileContent &content);
    bool showPreview(const ImportFileContent &content);
    void fillRows();
    void fillRow(int row);
    void updateSummary();
    void fillMains();
    void fillSubs();
    std::optional<CategoryChoice> pickedCategory();
    void applyToRows(const QList<int> &rows);
    void rowTicked(int row, int column);

    Program &m_program;
    QString m_path;
    StatementLayout m_layout;
    std::unique_ptr<ImportPreview> m_preview;
    bool m_filling = false;
};
