#include "Brivane.h"

#include "about.h"
#include "app/helpviewer.h"
#include "autoarbitre.h"
#include "fieldtext.h"
#include "init.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

mainWindow::mainWindow(QWidget *parent) : QMainWindow(parent)
{
    setupUi(this);
    tb_input->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z]+")), tb_input));
    binit = false;
    // The window's colour sheet has no selector, so it reaches the "Mode" popup too, and
    // the style then draws the current entry in the highlight's text colour on the
    // window's colour: white on grey or silver, unreadable. The popup's own sheet keeps
    // the platform's highlight for that entry whatever the window's colour. Set when the
    // menu first opens: parsing a sheet is start-up work the first paint does not need.
    connect(
        menu_Mode, &QMenu::aboutToShow, this,
        [this] {
            menu_Mode->setStyleSheet(
                QStringLiteral("QMenu::item:selected { background-color: palette(highlight); "
                               "color: palette(highlighted-text); }"));
        },
        Qt::SingleShotConnection);
    _inputFont = tb_input->font();
    connect(tb_input, &QLineEdit::textChanged, this,
            [this] { fitFieldText(tb_input, _inputFont); });
    tb_input->installEventFilter(this);
}

mainWindow::~mainWindow() = default;

void mainWindow::on_tb_input_textEdited(const QString &)
{
    setStyleSheet(QStringLiteral("background-color: silver;"));
    tb_input->setStyleSheet(QStringLiteral("background-color: white;"));
    // A verdict is not acceptable input, so the line edit lets the next key through
    // unvalidated: that key only clears the verdict.
    if (binit) {
        _clearInput();
        binit = false;
    }
}

void mainWindow::on_tb_input_returnPressed()
{
    const QString mot = tb_input->text().toUpper();
    if (KYV->find(mot)) {
        setStyleSheet(QStringLiteral("background-color: lime;"));
        tb_input->setText(mot + QStringLiteral(" > V"));
    } else {
        setStyleSheet(QStringLiteral("background-color: red;"));
        tb_input->setText(mot + QStringLiteral(" > X"));
    }
    // A verdict too long for the field even in small letters shows from the word's
    // start, not from its end where setText leaves the cursor.
    if (QFontMetrics(tb_input->font(), tb_input).horizontalAdvance(tb_input->text()) >
        fieldTextRoom(tb_input))
        tb_input->setCursorPosition(0);
    binit = true;
}

void mainWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        setStyleSheet(QStringLiteral("background-color: rgb(240, 240, 240);"));
        tb_input->setStyleSheet(QStringLiteral("background-color: white;"));
        _clearInput();
        binit = false;
        return;
    }
    // QMainWindow's own handling is skipped on purpose.
    QWidget::keyPressEvent(event);
}

// setText, not clear(): clear() is an edit that Ctrl+Z undoes, which would bring a
// verdict back into the field as if typed.
void mainWindow::_clearInput()
{
    tb_input->setText(QString());
}

bool mainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Enter held down: one check per press.
    if (watched == tb_input && (_heldKeys.isRepeat(event) || showFieldMenu(tb_input, event)))
        return true;
    // The next key after a verdict clears it, Backspace too: from the verdict's end, where
    // it has something to erase, also when the verdict is shown from its start.
    if (watched == tb_input && binit && event->type() == QEvent::KeyPress &&
        tb_input->cursorPosition() == 0)
        tb_input->end(false);
    return QMainWindow::eventFilter(watched, event);
}

void mainWindow::closeEvent(QCloseEvent *event)
{
    if (paide)
        paide->kill();
    event->accept();
}

void mainWindow::on_actionAuto_Arbitre_triggered()
{
    try {
        dlg_aa = std::make_unique<dlg_autoarbitre>();
    } catch (const LogError &e) {
        // Without this the menu entry would seem to do nothing at all. Not exec(): the
        // window stays as it was, and nothing waits on the box.
        auto *box =
            new QMessageBox(QMessageBox::Warning, QStringLiteral("Brivane-8"),
                            e.message() + QStringLiteral("\nL'arbitrage automatique ne peut pas "
                                                         "commencer sans son journal."),
                            QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    dlg_aa->showFullScreen();
    close();
}

void mainWindow::on_action_apropos_triggered()
{
    dlg_apropos = std::make_unique<dlg_about>();
    dlg_apropos->show();
}

void mainWindow::on_actionAide_triggered()
{
    // Parentless, so that closing or destroying this window never ends a viewer that
    // is no longer tracked; each one deletes itself when its process has ended.
    // Without its file the viewer would open on a page of its own, in English.
    if (!QFileInfo(helpFilePath()).isFile()) {
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Brivane-8 : aide"),
                                    helpFileMissing(helpFilePath(), QDir::currentPath()),
                                    QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    unblockHelpFile(helpFilePath());
    auto *viewer = new QProcess;
    viewer->setProgram(helpViewerProgram());
    viewer->setArguments({helpFilePath()});
    viewer->setStandardInputFile(QProcess::nullDevice());
    viewer->setStandardOutputFile(QProcess::nullDevice());
    viewer->setStandardErrorFile(QProcess::nullDevice());
    viewer->start();
    // Waits for the program to be launched, not for it to end.
    if (!viewer->waitForStarted()) {
        delete viewer;
        // Otherwise the command would seem to do nothing at all. Not exec(): nothing
        // waits on the box.
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Brivane-8 : aide"),
                                    helpViewerFailure(helpViewerProgram()), QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    connect(viewer, &QProcess::finished, viewer, &QObject::deleteLater);
    paide = viewer;
}
