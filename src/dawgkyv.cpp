#include "dawgkyv.h"

#include <QByteArray>

#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

DicoError::DicoError(const QString &path, const QString &cause, Kind kind)
    : std::runtime_error(QStringLiteral("« %1 » : %2").arg(path, cause).toStdString()),
      m_path(path), m_cause(cause), m_kind(kind)
{
}

QString DicoError::summary() const
{
    QString text =
        QStringLiteral("Impossible de charger la liste de mots « %1 » : %2.").arg(m_path, m_cause);
    switch (m_look.look) {
    case dawgkyv::Look::Empty:
        text += QStringLiteral(" Le fichier est vide.");
        break;
    case dawgkyv::Look::Text:
        text += QStringLiteral(" Ce fichier est du texte en clair (une liste de mots, ou un "
                               "tableau enregistré en texte), et non une liste de mots faite "
                               "pour Brivane-8.");
        break;
    case dawgkyv::Look::Document:
        text += QStringLiteral(" Ce fichier est un %1, et non une liste de mots faite pour "
                               "Brivane-8.")
                    .arg(m_look.what);
        break;
    case dawgkyv::Look::Unknown:
        break;
    }
    return text;
}

QString DicoError::advice() const
{
    if (m_kind != Kind::Damaged)
        return {};
#ifdef Q_OS_WIN
    const QString tool = QStringLiteral("kyvtool.exe");
#else
    const QString tool = QStringLiteral("kyvtool");
#endif
    // The file's name as the user gave it, quoted only when a shell needs it.
    QString file = m_path;
    if (file.contains(QLatin1Char(' ')) || file.contains(QLatin1Char('\'')))
        file = QLatin1Char('"') + file + QLatin1Char('"');
    const auto make = [&](const char *words) {
        return QStringLiteral("%1 make %2 %3").arg(tool, QLatin1String(words), file);
    };
    const QString check = QStringLiteral("%1 check %2").arg(tool, file);
    switch (m_look.look) {
    case dawgkyv::Look::Text:
        return QStringLiteral("Pour en faire une liste : renommez-le, par exemple en "
                              "« mots.txt », puis tapez « %1 » dans son dossier. Pour vérifier "
                              "une liste : « %2 ».")
            .arg(make("mots.txt"), check);
    case dawgkyv::Look::Document:
        return QStringLiteral("Pour en faire une liste : ouvrez-le dans votre tableur (au besoin "
                              "renommé en .xlsx ou .ods), enregistrez les mots, en première "
                              "colonne, sous le nom « mots.csv » (LibreOffice Calc : type « Texte "
                              "CSV (.csv) » ; Excel : type « CSV UTF-8 (délimité par des "
                              "virgules) »), puis tapez « %1 » dans son dossier. Pour vérifier une "
                              "liste : « %2 ».")
            .arg(make("mots.csv"), check);
    case dawgkyv::Look::Empty:
    case dawgkyv::Look::Unknown:
        break;
    }
    return QStringLiteral("Remettez une copie intacte de la liste, ou refaites-la à partir "
                          "d'une liste de mots en texte, un par ligne (ici « mots.txt ») : "
                          "« %1 ». Pour vérifier une liste : « %2 ».")
        .arg(make("mots.txt"), check);
}

QString DicoError::message() const
{
    const QString more = advice();
    return more.isEmpty() ? summary() : summary() + QLatin1Char('\n') + more;
}

namespace dawgkyv {

QString outOfMemoryCause()
{
    // Said whatever memory is free: the share is a rule of the program's, and a list
    // that passes it is a hundred times larger than a real one.
    const std::size_t share = memoryLimit();
    const QString amount = share == std::numeric_limits<std::size_t>::max()
                               ? QString()
                               : QStringLiteral(", soit %1 Mo").arg(share >> 20);
    return QStringLiteral("mémoire insuffisante pour charger la liste : elle demanderait plus "
                          "que ce que le programme s'accorde (un huitième de la mémoire vive de "
                          "l'ordinateur%1), alors qu'une vraie liste n'en prend que quelques "
                          "mégaoctets ; ce fichier n'est très probablement pas une liste de mots")
        .arg(amount);
}

QString systemOutOfMemoryCause()
{
    // Within the share, yet refused: memory short indeed, or a limit set on the program.
    return QStringLiteral("mémoire insuffisante pour charger la liste : le système a refusé la "
                          "mémoire qu'elle demandait ; une vraie liste n'en prend que quelques "
                          "mégaoctets, ce fichier n'est donc sans doute pas une liste de mots "
                          "(si c'en est une, fermez d'autres programmes et réessayez)");
}

QString tooLargeCause()
{
    return QStringLiteral("liste de mots trop grande");
}

} // namespace dawgkyv

Dico::Dico(const QString &path)
{
    try {
        dawgkyv::PackedStream packed = dawgkyv::readPacked(path);
        std::size_t textSize = 0;
        dawgkyv::TextBlock text;
        try {
            text = dawgkyv::inflatePacked(packed, textSize, path);
        } catch (DicoError &e) {
            // Base64 that is no zlib stream: say what the file seemed to be all the same.
            if (e.kind() == DicoError::Kind::Damaged)
                e.setLook(dawgkyv::lookOf(packed.head, packed.fileSize));
            throw;
        }
        // A stream inflated elsewhere goes before the table is built: keeps the peak
        // memory down.
        packed = {};
        dico = WordSet(std::move(text), textSize);
    } catch (const dawgkyv::PastMemoryShare &) {
        // Everything taken so far is given back by now, so the report can be made.
        throw dawgkyv::damagedList(path, dawgkyv::outOfMemoryCause());
    } catch (const std::bad_alloc &) {
        throw dawgkyv::damagedList(path, dawgkyv::systemOutOfMemoryCause());
    } catch (const std::length_error &) {
        throw dawgkyv::damagedList(path, dawgkyv::tooLargeCause());
    }
}

bool Dico::find(const QString &mot) const
{
    // The inputs only ever hold ASCII letters; upper-case those on the stack.
    char buf[64];
    const qsizetype n = mot.size();
    if (n <= qsizetype(sizeof buf)) {
        const QChar *c = mot.constData();
        bool ascii = true;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = c[i].unicode();
            if (u >= 0x80) {
                ascii = false;
                break;
            }
            buf[i] = (u >= 'a' && u <= 'z') ? char(u - ('a' - 'A')) : char(u);
        }
        if (ascii)
            return dico.contains(std::string_view(buf, std::size_t(n)));
    }
    const QByteArray upper = mot.toUpper().toUtf8();
    return dico.contains(std::string_view(upper.constData(), std::size_t(upper.size())));
}
