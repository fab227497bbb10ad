// Makes and checks word-list files; the work is the word list's own (dawgkyv/), this is
// its command line.
#include "dawgkyv.h"
#include "dawgkyv/advice.h"
#include "dawgkyv/listmaker.h"
#include "dawgkyv/listwriter.h"
#include "platform/console.h"
#include "platform/fileerror.h"
#include "version.h"

#include <QFile>

#include <new>
#include <optional>

using namespace dawgkyv;

namespace {

// Carries refusals and failures, and also the notes that go with a successful run, which keeps
// them apart from the results given to console::printLine().
void err(const QString &text)
{
    console::printErrorLine(text);
}

// Serves both as the answer to --help and as the complaint about a command line that wasn't
// understood; the encoding names are filled in from the same source as the error for an unknown
// one.
QString usage()
{
    return QStringLiteral(
               "Usage :\n"
               "  kyvtool make [--encodage ENC] [--remplacer] [--rejets FICHIER] LISTE.txt "
               "kyv8.gli\n"
               "      écrit une liste de mots à partir d'un mot par ligne (UTF-8, UTF-16 avec sa "
               "marque, Windows-1252 ou ISO-8859-15) ou d'un tableau enregistré en texte (CSV, "
               "séparateur « ; », « , » ou tabulation : la première colonne) ; ENC : %1.\n"
               "      Une liste déjà là n'est remplacée qu'avec --remplacer, et gardée alors sous "
               "kyv8.gli.ancien ; --rejets écrit dans FICHIER chaque ligne laissée de côté.\n"
               "  kyvtool check kyv8.gli\n"
               "      vérifie la liste et dit combien elle a de mots et son empreinte (la même "
               "pour "
               "deux listes des mêmes mots), ou pourquoi elle ne se charge pas\n"
               "  kyvtool --help | --version")
        .arg(knownEncodingNames());
}

// What "make" was asked to do. An empty `rejects` means that no file of left-out lines is wanted,
// and the encoding is guessed unless an option names it.
struct MakeArguments
{
    QString input, output, rejects;
    Encoding encoding = Encoding::Guess;
    bool replace = false;
};

// The files, and the options anywhere among them (--name VALUE or --name=VALUE).
std::optional<MakeArguments> makeArguments(const QStringList &args)
{
    MakeArguments made;
    QStringList files;
    // The index also moves inside value(), when an option takes the next argument as its value.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Gives the value of option `name` if `arg` is that option. "--rejets a.txt" uses up two
        // arguments, and the next one is taken whatever it looks like; "--rejets=a.txt" is cut
        // after 8 + 1 characters, leaving "a.txt". `arg` stays bound to the option itself even
        // after the index has moved.
        const auto value = [&](const QString &name) -> std::optional<QString> {
            if (arg == name && i + 1 < args.size())
                return args[++i];
            if (arg.startsWith(name + QLatin1Char('=')))
                return arg.mid(name.size() + 1);
            return std::nullopt;
        };
        if (arg == QLatin1String("--remplacer")) {
            made.replace = true;
        } else if (const auto name = value(QStringLiteral("--encodage"))) {
            const std::optional<Encoding> known = encodingNamed(*name);
            if (!known) {
                err(QStringLiteral("Encodage inconnu : « %1 ». kyvtool connaît %2.")
                        .arg(*name, knownEncodingNames()));
                // main() prints the usage after this message and ends with status 2.
                return std::nullopt;
            }
            made.encoding = *known;
        } else if (const auto file = value(QStringLiteral("--rejets"))) {
            made.rejects = *file;
        } else if (arg.startsWith(QLatin1String("--"))) {
            // Reached by an unknown option, and also by --encodage or --rejets as the last
            // argument with no value behind it.
            return std::nullopt;
        } else {
            files << arg;
        }
    }
    // Exactly the word file and the list to write, in that order, wherever the options stand.
    if (files.size() != 2)
        return std::nullopt;
    made.input = files[0];
    made.output = files[1];
    return made;
}

// Checks both output paths, reads the words, writes the list, then the left-out lines if asked.
// Returns the exit status: 0 when all of it worked, 1 at the first failure.
int makeList(const MakeArguments &args)
{
    const OutputPlan plan = planOutput(args.input, args.output, args.replace);
    if (!plan.refusal.isEmpty()) {
        err(plan.refusal);
        return 1;
    }
    // Settled before anything is written, so a refused rejects path stops the run while the list
    // is still unwritten.
    if (const QString refused = refuseNewFile(args.rejects, args.output); !refused.isEmpty()) {
        err(refused);
        return 1;
    }
    QFile in(args.input);
    // Cleared first, so that the error read after a failed open can't be left over from an earlier
    // call.
    fileerror::clearLastError();
    if (!in.open(QIODevice::ReadOnly)) {
        // Taken at once, before building the message makes other calls that could change it.
        const int openErrno = fileerror::lastError();
        err(QStringLiteral("Lecture impossible de « %1 » : %2.")
                .arg(args.input, fileerror::fromFile(in, openErrno)));
        return 1;
    }
    const WordsRead read = readWords(in, args.encoding);
    if (read.outcome != WordsRead::Outcome::Words) {
        for (const QString &line : refusalMessage(read, args.input, args.output))
            err(line);
        return 1;
    }
    // Uses the plan made at the start, which already took --remplacer into account.
    const WriteResult written = writeList(plan, listFileText(read.words));
    if (!written.written) {
        err(written.error);
        return 1;
    }
    // The fingerprint is taken over bytes, one per letter. toLatin1() turns a character outside
    // Latin-1 into "?", so the result identifies the words only as long as they keep to that set.
    QList<QByteArray> words;
    for (const QString &w : read.words)
        words << w.toLatin1();
    const QString count = read.words.size() == 1
                              ? QStringLiteral("1 mot écrit")
                              : QStringLiteral("%1 mots écrits").arg(read.words.size());
    console::printLine(
        QStringLiteral("%1 dans %2 (empreinte %3)").arg(count, args.output, fingerprint(words)));
    // Empty when no earlier file was set aside.
    if (!written.keptAs.isEmpty())
        console::printLine(QStringLiteral("L'ancien fichier, %1, est gardé sous « %2 ».")
                               .arg(plan.existing, written.keptAs));
    for (const QString &note : readingNotes(read))
        err(note);
    // Comes after the list is in place: if this write fails the status is 1, yet the new list
    // stays and its count has been printed.
    if (!args.rejects.isEmpty()) {
        const WriteResult rejects = writeNewFile(args.rejects, leftOutFile(read));
        if (!rejects.written) {
            err(rejects.error);
            return 1;
        }
        // With nothing left out the file is still written, and the message says that it is empty.
        err(read.leftOut.isEmpty()
                ? QStringLiteral("Aucune ligne n'a été laissée de côté : « %1 » est vide.")
                      .arg(args.rejects)
                : QStringLiteral("Les %1 ligne(s) laissée(s) de côté sont dans « %2 ».")
                      .arg(QString::number(read.leftOut.size()), args.rejects));
    }
    return 0;
}

// Loading is the check: constructing the Dico throws a DicoError if the list can't be used, and
// its message becomes the explanation, with status 1.
int checkList(const QString &file)
{
    try {
        const Dico dico(file);
        const std::size_t n = dico.size();
        // French keeps the singular for zero: "0 mot", "1 mot", "2 mots".
        console::printLine(QStringLiteral("La liste « %1 » est valide : elle contient %2 %3.")
                               .arg(file, QString::number(n),
                                    n <= 1 ? QStringLiteral("mot") : QStringLiteral("mots")));
        console::printLine(QStringLiteral("Empreinte : %1").arg(dico.fingerprint()));
        return 0;
    } catch (const DicoError &e) {
        err(e.message());
        return 1;
    }
}

} // namespace

// Picks the command and gives the exit status: 0 for success, 1 when the work failed, 2 when the
// command line made no sense.
int main(int argc, char *argv[])
{
    const QStringList args = console::arguments(argc, argv);
    // Counts only as the sole argument; together with others it ends in the usage message and
    // status 2.
    if (args.size() == 1 &&
        (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        console::printLine(usage());
        return 0;
    }
    if (args.size() == 1 && args[0] == QLatin1String("--version")) {
        console::printLine(
            QStringLiteral("kyvtool (Brivane-8) %1").arg(QLatin1String(BRIVANE_VERSION)));
        return 0;
    }
    try {
        // When the arguments don't parse, control falls past the "check" test, which can't match,
        // down to the usage.
        if (!args.isEmpty() && args[0] == QLatin1String("make")) {
            if (const std::optional<MakeArguments> make = makeArguments(args.mid(1)))
                return makeList(*make);
        }
        // Takes one file only; more or fewer leads to the usage.
        if (args.size() == 2 && args[0] == QLatin1String("check"))
            return checkList(args[1]);
    } catch (const std::bad_alloc &) {
        // The loader reports its own; this is the making of a list.
        err(QStringLiteral("Mémoire insuffisante pour traiter la liste."));
        return 1;
    }
    err(usage());
    return 2;
}
