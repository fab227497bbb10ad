#pragma once

#include "filelook.h"

#include <QString>

#include <stdexcept>

// A word list that could not be loaded. `what()` holds the UTF-8 form of the path and
// the cause.
class DicoError : public std::runtime_error
{
public:
    // Unreadable: the file could not be read at all (missing, refused, not a file).
    // Damaged: it was read, and is no word list, or a damaged one, or too large.
    enum class Kind { Unreadable, Damaged };

    DicoError(const QString &path, const QString &cause, Kind kind = Kind::Unreadable);

    // The cause is in a developer's words (Base64, zlib): the user is told first what
    // the file looks like, the cause after it.
    void setTechnical(bool technical) { m_technical = technical; }
    bool isTechnical() const { return m_technical; }

    QString path() const { return m_path; }
    QString cause() const { return m_cause; }
    Kind kind() const { return m_kind; }
    // What a damaged file seems to be, from its first bytes (the loader sets it).
    dawgkyv::Look look() const { return m_look.look; }
    void setLook(const dawgkyv::FileLook &look) { m_look = look; }

    // French, names the file, then in plain words what is wrong with it: the cause, or
    // for a technical one what the file looks like. The first part of message().
    QString summary() const;
    // "Détail technique : …" for a technical cause; empty otherwise.
    QString technicalDetail() const;
    // summary(), then what to do and the technical detail (listAdvice() of advice.h),
    // each on a line of its own: fit for the error stream.
    QString message() const;

private:
    QString m_path;
    QString m_cause;
    Kind m_kind;
    bool m_technical = false;
    dawgkyv::FileLook m_look;
};

namespace dawgkyv {

// Causes shared by several layers. outOfMemoryCause: the list would need more than the
// loader's share of memory (see memoryLimit()); systemOutOfMemoryCause: the system
// itself refused memory within that share.
QString outOfMemoryCause();
QString systemOutOfMemoryCause();
QString tooLargeCause();

// A file that was read but is no word list, or a damaged one: `cause` in the words of
// its encodings.
inline DicoError damagedList(const QString &path, const QString &cause)
{
    DicoError error(path, cause, DicoError::Kind::Damaged);
    error.setTechnical(true);
    return error;
}

// A file that was read, but would take more memory than any list: `cause` in plain words.
inline DicoError tooLargeList(const QString &path, const QString &cause)
{
    return DicoError(path, cause, DicoError::Kind::Damaged);
}

} // namespace dawgkyv
