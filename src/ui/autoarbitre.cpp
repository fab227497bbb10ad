#include "autoarbitre.h"

#include "brivane_rc.h"
#include "fileerror.h"
#include "init.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QSet>

#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

const QString kSeparator = QStringLiteral(" - ");
constexpr int kPenaltyPerWord = 5;

const char *const kBanners[] = {"Brivane-8", "V V V", "X X X"};

// Past the C library's buffer and the system's cache, so that a power cut at the
// table cannot take a judgement that was already shown.
bool syncToDisk(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

} // namespace

LogError::LogError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

dlg_autoarbitre::dlg_autoarbitre(QWidget *parent) : QDialog(parent)
{
    // The pictures must be registered before the form asks for them.
    registerResources();
    setupUi(this);
    // The contested words take their family from the dialog. The second time the field's
    // style sheet changes (the verdict colours), Qt 6.4 forgets an inherited family and
    // falls back to the application's, much wider; a family of its own stays.
    QFont wordsFont = tb_words->font();
    wordsFont.setFamilies(font().families());
    tb_words->setFont(wordsFont);
    _judgestate = 0;
    _splitpat = QRegularExpression(QStringLiteral("\\s"));
    _logcreate();
    _timer = new QTimer(this);
    connect(_timer, &QTimer::timeout, this, &dlg_autoarbitre::_resetUi);
    _wordsValidator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z ]+")), tb_words);
    _setWordsFilter();
    _describeTexts();
}

// A label with an accessible name hands a screen reader that name and not its text, so
// the instruction and the banners' "V V V" / "X X X" go in the description.
void dlg_autoarbitre::_describeTexts()
{
#if QT_CONFIG(accessibility)
    for (QLabel *l : {lbl_instruct, lbl_brivane1, lbl_brivane1_2, lbl_brivane1_3, lbl_brivane1_4})
        l->setAccessibleDescription(l->text());
#endif
}

QString dlg_autoarbitre::_tr(const QString &text) const
{
    return QCoreApplication::translate("dlg_autoarbitre", text.toUtf8().constData());
}

void dlg_autoarbitre::_setWordsFilter(bool etat)
{
    tb_words->setValidator(etat ? _wordsValidator : nullptr);
    tb_words->setReadOnly(!etat);
}

void dlg_autoarbitre::on_tb_words_returnPressed()
{
    switch (_judgestate) {
    case 0:
        _announce();
        break;
    case 1:
        _judge();
        break;
    default:
        _resetUi();
        break;
    }
}

void dlg_autoarbitre::_announce()
{
    const QStringList typed = tb_words->text().toUpper().split(_splitpat, Qt::SkipEmptyParts);
    if (typed.isEmpty())
        return;

    QStringList words;
    QSet<QString> seen;
    for (const QString &w : typed) {
        if (!seen.contains(w)) {
            seen.insert(w);
            words.append(w);
        }
    }
    if (words.size() == 1) {
        lbl_instruct->setText(
            _tr(QStringLiteral("Le joueur contesté verifie l'orthographe du mot proposé puis juge "
                               "le coup en appuyant sur Entrée.")));
    } else {
        lbl_instruct->setText(_tr(QStringLiteral("Le joueur contesté verifie l'orthographe des %1 "
                                                 "mots proposés puis juge le coup en appuyant "
                                                 "sur Entrée.")
                                      .arg(words.size())));
    }
    tb_words->setText(words.join(kSeparator));
    tb_words->setStyleSheet(QStringLiteral("background-color: yellow;"));
    _judgestate = 1;
    _setWordsFilter(false);
    _describeTexts();
    _timer->start(1000 * TIMER);
}

void dlg_autoarbitre::_judge()
{
    const QString shown = tb_words->text();
    bool recorded = _logwrite(QStringLiteral("Jugement de %1\n").arg(shown));
    int penalty = 0;
    bool valid = true;
    for (const QString &w : shown.split(kSeparator)) {
        if (KYV->find(w)) {
            recorded &= _logwrite(QStringLiteral("\t%1 est bon\n").arg(w));
            penalty += kPenaltyPerWord;
        } else {
            valid = false;
            recorded &= _logwrite(QStringLiteral("\t%1 est mauvais\n").arg(w));
        }
    }

    QString text;
    if (!valid) {
        recorded &= _logwrite(QStringLiteral("\t Le coup n'est pas valide\n\n"));
        text = QStringLiteral("Le coup n'est pas valide.\nLe joueur contesté reprend les lettres "
                              "qu'il vient de poser sur la grille.");
        if (penalty > 0)
            text += QStringLiteral("\nLe joueur qui a contesté reçoit une pénalité de %1 points.")
                        .arg(penalty);
    } else {
        recorded &= _logwrite(QStringLiteral("\t Le coup est valide\n\n"));
        text = QStringLiteral("Le coup est valide.\nLe joueur qui a contesté reçoit une pénalité "
                              "de %1 points.")
                   .arg(penalty);
    }
    recorded &= syncToDisk(_log);
    QString instruction = _tr(text);
    if (!recorded)
        instruction += _tr(QStringLiteral("\nAttention : ce jugement n'a pas pu être enregistré "
                                          "dans le journal."));
    lbl_instruct->setText(instruction);

    tb_words->setStyleSheet(valid ? QStringLiteral("background-color: lime;")
                                  : QStringLiteral("background-color: red;"));
    const QString banner = QLatin1String(kBanners[valid ? 1 : 2]);
    for (QLabel *l : {lbl_brivane1, lbl_brivane1_2, lbl_brivane1_3, lbl_brivane1_4})
        l->setText(banner);
    _judgestate = 2;
    _describeTexts();
    _timer->start(1000 * TIMER);
}

void dlg_autoarbitre::_resetUi()
{
    _judgestate = 0;
    tb_words->clear();
    tb_words->setStyleSheet(QStringLiteral("background-color: white;"));
    _setWordsFilter();
    _timer->stop();
    const QString banner = QLatin1String(kBanners[0]);
    for (QLabel *l : {lbl_brivane1, lbl_brivane1_2, lbl_brivane1_3, lbl_brivane1_4})
        l->setText(banner);
    retranslateUi(this);
    _describeTexts();
}

void dlg_autoarbitre::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        _resetUi();
        return;
    }
    // Not QDialog's: Escape must never reject the dialog, nor Enter press a button.
    QWidget::keyPressEvent(event);
}

void dlg_autoarbitre::closeEvent(QCloseEvent *event)
{
    _log.close();
    event->accept();
}

void dlg_autoarbitre::_logcreate()
{
    const QDir here(QStringLiteral("."));
    // A plain file of that name passes too; opening the log below then fails.
    if (!QFileInfo::exists(here.filePath(LOGDIR)) && !here.mkdir(LOGDIR)) {
        throw LogError(QStringLiteral("Impossible de créer le dossier des journaux « %1 » dans "
                                      "« %2 ».")
                           .arg(LOGDIR, QDir::toNativeSeparators(QDir::currentPath())));
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString name = QStringLiteral("%1-%2.txt").arg(LOGNAME, stamp);
    _log.setFileName(QString(LOGDIR) + QDir::separator() + name);
    errno = 0;
    if (!_log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        // Qt's errorString() is the system's English text; the user reads French.
        const int openErrno = errno;
        throw LogError(QStringLiteral("Impossible de créer le journal des jugements « %1 » : %2.")
                           .arg(QDir::toNativeSeparators(QFileInfo(_log).absoluteFilePath()),
                                fileerror::fromFile(_log, openErrno)));
    }
}

bool dlg_autoarbitre::_logwrite(const QString &msg)
{
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy - HH:mm:ss"));
    const QByteArray entry = QStringLiteral("%1 -> %2").arg(stamp, msg).toLatin1();
    return _log.write(entry) == entry.size();
}
