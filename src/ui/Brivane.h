#pragma once

#include "fieldtext.h"
#include "ui_Brivane.h"

#include <QMainWindow>
#include <QPointer>
#include <QProcess>

#include <memory>

class dlg_about;
class dlg_autoarbitre;

// The main window: the quick check, and the menu that opens the judging dialog, the
// help viewer and the about box.
class mainWindow : public QMainWindow, public Ui_w_main
{
    Q_OBJECT

public:
    explicit mainWindow(QWidget *parent = nullptr);
    ~mainWindow() override;

    // True while the field shows a verdict.
    bool binit = false;
    // The viewer started last; becomes null by itself once that viewer has ended.
    QPointer<QProcess> paide;
    // Both dialogs are top-level windows the main window owns without parenting them.
    std::unique_ptr<dlg_about> dlg_apropos;
    std::unique_ptr<dlg_autoarbitre> dlg_aa;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_tb_input_textEdited(const QString &);
    void on_tb_input_returnPressed();
    void on_actionAuto_Arbitre_triggered();
    void on_action_apropos_triggered();
    void on_actionAide_triggered();

private:
    void _clearInput();

    // The field's font as the form sets it; long texts get a smaller size of it.
    QFont _inputFont;
    HeldKeyGuard _heldKeys;
};
