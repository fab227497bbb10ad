#pragma once

#include <QString>

#include <stdexcept>

// A word list that could not be loaded. `what()` holds the UTF-8 form of message().
class DicoError : public std::runtime_error
{
public:
    DicoError(const QString &path, const QString &cause);

    QString path() const { return m_path; }
    QString cause() const { return m_cause; }
    // French, names the file and the cause: fit for the error stream and a message box.
    QString message() const;

private:
    QString m_path;
    QString m_cause;
};

namespace dawgkyv {

// Causes shared by several layers. outOfMemoryCause: the list would need more than the
// loader's share of memory (see memoryLimit()); systemOutOfMemoryCause: the system
// itself refused memory within that share.
QString outOfMemoryCause();
QString systemOutOfMemoryCause();
QString tooLargeCause();

} // namespace dawgkyv
