#include "Brivane.h"

#include "about.h"
#include "autoarbitre.h"
#include "helpviewer.h"
#include "init.h"

#include <QCloseEvent>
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
}

mainWindow::~mainWindow() = default;

void mainWindow::on_tb_input_textEdited(const QString &)
{
    setStyleSheet(QStringLiteral("background-color: silver;"));
    tb_input->setStyleSheet(QStringLiteral("background-color: white;"));
    // A verdict is not acceptable input, so the line edit lets the next key through
    // unvalidated: that key only clears the verdict.
    if (binit) {
        tb_input->clear();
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
    binit = true;
}

void mainWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        setStyleSheet(QStringLiteral("background-color: rgb(240, 240, 240);"));
        tb_input->setStyleSheet(QStringLiteral("background-color: white;"));
        tb_input->clear();
        binit = false;
        return;
    }
    // QMainWindow's own handling is skipped on purpose.
    QWidget::keyPressEvent(event);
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
        return;
    }
    connect(viewer, &QProcess::finished, viewer, &QObject::deleteLater);
    paide = viewer;
}
