/*
 * Builds the French sentences and the kyvtool command lines shown to a user whose word list does
 * not load, or who has none yet. Small helpers quote paths and put commands together, and the
 * texts are composed from them, so a path is quoted in one way wherever a command shows it. A load
 * failure goes from listAdvice() to remedy(), which picks its text by what the file looks like and
 * by whether its name ends in .gli. The functions share no changing state and can be called in any
 * order; they return text and run no command themselves.
 */
#include "advice.h"

#include "error.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace dawgkyv {

namespace {

// The list the program reads, in the folder where the command is typed.
const QString kDefaultList = QStringLiteral("kyv8.gli");

#ifdef Q_OS_WIN
// canonicalFilePath() resolves links and relative parts, so two spellings of one folder compare
// equal. It is empty for a path that does not exist, hence the test: two missing folders must not
// pass for the same one.
bool sameFolder(const QString &a, const QString &b)
{
    const QString x = QFileInfo(a).canonicalFilePath();
    const QString y = QFileInfo(b).canonicalFilePath();
    return !x.isEmpty() && x.compare(y, Qt::CaseInsensitive) == 0;
}
#endif

QString checkSentence(const QString &list)
{
    return QStringLiteral("Pour vérifier une liste : « %1 ».").arg(checkCommand(list));
}

} // namespace

QString toolName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("kyvtool.exe");
#else
    return QStringLiteral("kyvtool");
#endif
}

QString quotedPath(const QString &path)
{
#ifdef Q_OS_WIN
    if (path.contains(QLatin1Char(' ')) || path.contains(QLatin1Char('\'')))
        return QLatin1Char('"') + path + QLatin1Char('"');
    return path;
#else
    // An empty path does not match, since the pattern wants at least one character, and comes out
    // as '' so that it still counts as an argument. Accented letters do not match either and are
    // quoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./~+-]+$"));
    if (plain.match(path).hasMatch())
        return path;
    QString q = path;
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and opens it again: l'or.txt becomes 'l'\''or.txt'.
    q.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    // A shell expands "~" only unquoted.
    if (q.startsWith(QLatin1String("~/")))
        return QStringLiteral("~/'") + q.mid(2) + QLatin1Char('\'');
    return QLatin1Char('\'') + q + QLatin1Char('\'');
#endif
}

QString makeCommand(const QString &options, const QString &input, const QString &output)
{
    // One arg() call with all the values fills the places in a single pass, so a file name that
    // itself holds "%1" is left as it is. The space after the options comes with them, so that
    // none is doubled when there are none.
    return QStringLiteral("%1 make %2%3 %4")
        .arg(toolName(), options.isEmpty() ? QString() : options + QLatin1Char(' '),
             quotedPath(input), quotedPath(output));
}

QString checkCommand(const QString &list)
{
    return QStringLiteral("%1 check %2").arg(toolName(), quotedPath(list));
}

bool isListName(const QString &path)
{
    // Only the last part of the path counts: mots.txt in a folder called x.gli is not a list.
    return QFileInfo(path).fileName().endsWith(QLatin1String(".gli"), Qt::CaseInsensitive);
}

QString saveAsTextAdvice()
{
    return QStringLiteral("Enregistrez-la en texte, un mot par ligne : dans le Bloc-notes, "
                          "« Enregistrer sous » avec l'encodage « UTF-8 » ou « ANSI ». D'un "
                          "tableur, les mots dans la première colonne : dans LibreOffice Calc, "
                          "« Enregistrer sous » au type « Texte CSV (.csv) » ; dans Excel, "
                          "« Enregistrer sous » au type « CSV UTF-8 (délimité par des virgules) » "
                          "ou « Texte Unicode ».");
}

QString remedy(const FileLook &look, const QString &path)
{
    // A file named as a list is remade under its name; anything else makes kyv8.gli.
    const bool list = isListName(path);
    const QString output = list ? path : kDefaultList;
    switch (look.look) {
    case Look::Text:
        if (list) {
            // The text file already bears the list's name, so it has to be renamed first:
            // otherwise the command's input and output would be one file.
            return QStringLiteral("Pour en faire une liste : renommez-le, par exemple en "
                                  "« mots.txt », puis tapez « %1 » dans son dossier. %2")
                .arg(makeCommand({}, QStringLiteral("mots.txt"), output), checkSentence(output));
        }
        return QStringLiteral("Pour en faire une liste : « %1 ». %2")
            .arg(makeCommand({}, path, output), checkSentence(output));
    case Look::Document:
        return QStringLiteral("Pour en faire une liste : ouvrez-le dans votre tableur%1, "
                              "enregistrez les mots, en première colonne, sous le nom « mots.csv » "
                              "(LibreOffice Calc : type « Texte CSV (.csv) » ; Excel : type « CSV "
                              "UTF-8 (délimité par des virgules) »), puis tapez « %2 » dans son "
                              "dossier. %3")
            .arg(list ? QStringLiteral(" (au besoin renommé en .xlsx ou .ods)") : QString(),
                 makeCommand({}, QStringLiteral("mots.csv"), output), checkSentence(output));
    // Neither look gives words to convert, so the advice below starts from another file, mots.txt.
    case Look::Empty:
    case Look::Unknown:
        break;
    }
    if (list) {
        // The damaged file still stands under the output name, hence --remplacer. For kyv8.gli the
        // sentence says that the old file is kept as kyv8.gli.ancien.
        return QStringLiteral("Remettez une copie intacte de la liste, ou refaites-la à partir "
                              "d'une liste de mots en texte, un par ligne (ici « mots.txt ») : "
                              "« %1 » ; l'ancien fichier est gardé sous « %2.ancien ». %3")
            .arg(makeCommand(QStringLiteral("--remplacer"), QStringLiteral("mots.txt"), output),
                 QFileInfo(path).fileName(), checkSentence(output));
    }
    return QStringLiteral("Remettez une copie intacte de la liste, ou faites-en une à partir "
                          "d'une liste de mots en texte, un par ligne (ici « mots.txt ») : "
                          "« %1 ». %2")
        .arg(makeCommand({}, QStringLiteral("mots.txt"), output), checkSentence(output));
}

QString listAdvice(const DicoError &error)
{
    // With an empty result, DicoError::message() shows its summary alone.
    if (error.kind() != DicoError::Kind::Damaged)
        return {};
    // The description of the file can stay empty because remedy() reads only the look itself.
    QString text = remedy({error.look(), {}}, error.path());
    if (const QString detail = error.technicalDetail(); !detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    return text;
}

QString trialAdvice(const QString &workingFolder, const QString &homeFolder,
                    const QString &programFolder)
{
    const QDir here(workingFolder);
    // The help as the launcher or the installer links or copies it into the folder.
    const bool helpHere = QFileInfo::exists(here.filePath(QStringLiteral("doc/brivane.chm")));
#ifdef Q_OS_WIN
    Q_UNUSED(homeFolder);
    // In a command prompt opened in the working folder, where the list must go.
    QString tool = toolName();
    // The bare name is enough when the prompt is already in the program's folder, and is all that
    // can be said when that folder is unknown.
    if (!programFolder.isEmpty() && !sameFolder(programFolder, workingFolder))
        tool = QLatin1Char('"') +
               QDir::toNativeSeparators(QDir(programFolder).filePath(toolName())) +
               QLatin1Char('"');
    return QStringLiteral("Pour essayer Brivane-8 en attendant la liste officielle, faites-en une "
                          "à partir d'un fichier texte de mots, un par ligne (ici « mots.txt »), "
                          "avec kyvtool.exe, qui est dans le dossier du programme : dans une "
                          "invite de commandes ouverte dans le dossier de travail, tapez\n"
                          "%1 make mots.txt kyv8.gli\n%2")
        .arg(tool, helpHere ? QStringLiteral("LISEZMOI.txt et l'aide (doc\\brivane.chm, dans le "
                                             "dossier de travail) en disent plus.")
                            : QStringLiteral("LISEZMOI.txt en dit plus."));
#else
    // "kyvtool" where the shell finds it (the Debian package puts it in /usr/games), else
    // the one beside the program.
    QString tool = toolName();
    const QString beside = QDir(programFolder).filePath(tool);
    // An empty programFolder would make `beside` relative to the current folder, so it is ruled
    // out. When neither place has the tool, the bare name stays.
    if (QStandardPaths::findExecutable(tool).isEmpty() && !programFolder.isEmpty() &&
        QFileInfo(beside).isExecutable())
        tool = beside;
    // Under the home folder, as "~/…": shorter, and what the user knows it by.
    const QString home = QDir(homeFolder).absolutePath();
    // The added "/" keeps /home/u from matching /home/u2, while /home/u/jeu becomes ~/jeu. The
    // test is on homeFolder because `home`, made absolute, is not empty even when homeFolder is.
    auto fromHome = [&](const QString &path) {
        return !homeFolder.isEmpty() && path.startsWith(home + QLatin1Char('/'))
                   ? QStringLiteral("~") + path.mid(home.size())
                   : path;
    };
    // Shortened before it is quoted: quotedPath() knows a leading "~/" and leaves it outside the
    // quotes, whereas a path already quoted would no longer start with the home folder.
    const QString list = fromHome(here.filePath(kDefaultList));
    return QStringLiteral("Pour essayer Brivane-8 en attendant la liste officielle, faites-en une "
                          "à partir de la liste française de Debian (paquet wfrench) :\n"
                          "%1 make /usr/share/dict/french %2\n%3")
        .arg(quotedPath(tool), quotedPath(list),
             helpHere ? QStringLiteral("L'aide, « %1 », et « man kyvtool » en disent plus.")
                            .arg(fromHome(here.filePath(QStringLiteral("doc/brivane.chm"))))
                      : QStringLiteral("« man kyvtool » en dit plus."));
#endif
}

} // namespace dawgkyv
