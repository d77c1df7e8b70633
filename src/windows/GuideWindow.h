// The guide window (番組表から追加): opens an XMLTV guide from a file or an http(s) address,
// lists the programmes that have not ended, and puts the one picked into a row of a list,
// which the row editor then shows for a last look.
#pragma once

#include "guide/GuidePick.h"
#include "platform/Services.h"
#include "schedule/ScheduleTypes.h"
#include "windows/Forms.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class GuideLoader;
class GuideModel;
class StringGrid;
struct GuideResult;

class TForm8 : public QDialog {
    Q_OBJECT
public:
    TForm8(Forms& forms, Services& services, QWidget* parent = nullptr);
    ~TForm8() override;

    // Shown from the toolbar: a pick goes into the first empty row of the list chosen.
    void openForFreeRow();
    // From a grid row's menu: a pick goes into that row.
    void openForRow(ListNo list, int row);
    // From a file dropped on the main window.
    void openFile(const QString& path);
    // From the row editor (modal over it): a pick fills the editor's boxes. True when one was picked.
    bool pickFor(class TForm4& editor);

    GuideLoader& loader() { return *m_loader; }
    GuideModel& model() { return *m_model; }

    QLabel* Label1 = nullptr;       // 番組表
    QLineEdit* Edit1 = nullptr;     // the address
    QPushButton* Button1 = nullptr; // read from the address
    QPushButton* Button2 = nullptr; // open a file
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button3 = nullptr; // cancel the reading
    QLabel* Label2 = nullptr;       // what happened: the count read, or why nothing was
    QLabel* Label3 = nullptr;       // 検索
    QLineEdit* Edit2 = nullptr;     // the search
    QTableView* TableView1 = nullptr;
    QLabel* Label4 = nullptr;       // 追加先
    QComboBox* ComboBox1 = nullptr; // the list of the weekday, Special or Everyday
    QPushButton* Button4 = nullptr; // add the programme picked
    QPushButton* Button5 = nullptr; // close

public Q_SLOTS:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Edit2Change();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Target { FreeRow, Row, Editor };
    void build();
    void prepare(Target target);
    void loadDone(const GuideResult& result);
    void setBusy(bool busy);
    void say(const QString& text, bool problem = false);
    void markCaptions();
    void skipCaption(const QModelIndex& current, const QModelIndex& previous);
    // Fills the row and runs the row editor on it; OK writes it into the list and saves.
    void editRow(ListNo list, int row, const GuidePick::RowTexts& texts);

    Forms& m_forms;
    Services& m_services;
    GuideLoader* m_loader = nullptr;
    GuideModel* m_model = nullptr;
    Target m_target = Target::FreeRow;
    ListNo m_list = 0;
    int m_row = 0;
    class TForm4* m_editor = nullptr;
    bool m_fileGiven = false;
};

// The main window's ways in: a file dropped on it opens in the guide window; a grid row's
// menu offers the guide for that row.
void acceptGuideDrops(QWidget* window, Forms& forms);
void offerGuideForRows(StringGrid* grid, ListNo list, Forms& forms);
