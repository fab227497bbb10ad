#include "dawgkyv.h"

#include "dawgkyv/advice.h"
#include "dawgkyv/listwriter.h"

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
    const QString lead =
        QStringLiteral("Impossible de charger la liste de mots « %1 » : ").arg(m_path);
    if (!m_technical)
        return lead + m_cause + QLatin1Char('.');
    switch (m_look.look) {
    case dawgkyv::Look::Empty:
        return lead + QStringLiteral("le fichier est vide.");
    case dawgkyv::Look::Text:
        return lead + QStringLiteral("ce fichier est du texte en clair (une liste de mots, ou un "
                                     "tableau enregistré en texte), et non une liste de mots "
                                     "faite pour Brivane-8.");
    case dawgkyv::Look::Document:
        return lead + QStringLiteral("ce fichier est un %1, et non une liste de mots faite pour "
                                     "Brivane-8.")
                          .arg(m_look.what);
    case dawgkyv::Look::Unknown:
        break;
    }
    return lead + QStringLiteral("le fichier est endommagé, ou ce n'est pas une liste de mots "
                                 "faite pour Brivane-8.");
}

QString DicoError::technicalDetail() const
{
    return m_technical ? QStringLiteral("Détail technique : %1.").arg(m_cause) : QString();
}

QString DicoError::message() const
{
    const QString more = dawgkyv::listAdvice(*this);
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
        throw dawgkyv::tooLargeList(path, dawgkyv::outOfMemoryCause());
    } catch (const std::bad_alloc &) {
        throw dawgkyv::tooLargeList(path, dawgkyv::systemOutOfMemoryCause());
    } catch (const std::length_error &) {
        throw dawgkyv::tooLargeList(path, dawgkyv::tooLargeCause());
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

QString Dico::fingerprint() const
{
    QList<QByteArray> words;
    const std::vector<std::string_view> entries = dico.entries();
    words.reserve(qsizetype(entries.size()));
    for (const std::string_view word : entries)
        words.append(QByteArray(word.data(), qsizetype(word.size())));
    return dawgkyv::fingerprint(std::move(words));
}
