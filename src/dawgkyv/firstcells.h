#pragma once

#include <QByteArray>

// Tables saved as text, read for their first column alone.
namespace dawgkyv {

// No word is this long; a longer first cell is left out without being kept in memory.
constexpr qsizetype kMaxLine = 256;
// Of the other cells, only this much of each line is kept.
constexpr qsizetype kRestKept = 160;

// Cuts the text into lines (ended by LF, CR LF or CR alone, as old Macs saved them) and
// keeps the first cell of each: the whole line in a list of words; the first column of a
// table saved as text, with a tab, ";" or "," between its cells and maybe each cell in
// double quotes, a quote inside one doubled, as LibreOffice and Excel write them. A line
// break inside quotes belongs to its cell. No cell beyond the first is kept in memory.
class FirstCells
{
public:
    struct Record
    {
        QByteArray cell;
        char separator = 0; // the first one met after the first cell, if any
        bool tooLong = false;
        qsizetype line = 1; // where the record begins, as a text editor numbers lines
        QByteArray rest;    // the start of what follows the first cell, as written
    };

    template <typename OnRecord> void feed(const char *data, qsizetype size, OnRecord &&onRecord)
    {
        for (qsizetype i = 0; i < size; ++i) {
            const char c = data[i];
            if (m_afterCr) {
                m_afterCr = false;
                if (c == '\n')
                    continue; // CR LF: one line end
            }
            const bool lineEnd = c == '\n' || c == '\r';
            if (lineEnd) {
                ++m_line;
                m_afterCr = c == '\r';
            }
            switch (m_state) {
            case State::CellStart:
                if (c == '"') {
                    m_state = State::Quoted;
                    break;
                }
                m_state = State::Plain;
                [[fallthrough]];
            case State::Plain:
                if (lineEnd)
                    endRecord(onRecord);
                else if (isSeparator(c))
                    startRest(c);
                else
                    append(c);
                break;
            case State::Quoted:
                if (c == '"')
                    m_state = State::QuoteInQuoted;
                else
                    append(c);
                break;
            case State::QuoteInQuoted:
                if (c == '"') {
                    append(c);
                    m_state = State::Quoted;
                } else if (lineEnd) {
                    endRecord(onRecord);
                } else if (isSeparator(c)) {
                    startRest(c);
                } else {
                    append(c);
                    m_state = State::Plain;
                }
                break;
            case State::RestStart:
                if (c == '"') {
                    keepRest(c, false);
                    m_state = State::RestQuoted;
                    break;
                }
                m_state = State::RestPlain;
                [[fallthrough]];
            case State::RestPlain:
                keepRest(c, lineEnd);
                if (lineEnd)
                    endRecord(onRecord);
                else if (isSeparator(c))
                    m_state = State::RestStart;
                break;
            case State::RestQuoted:
                keepRest(c, false);
                if (c == '"')
                    m_state = State::RestQuoteInQuoted;
                break;
            case State::RestQuoteInQuoted:
                keepRest(c, lineEnd);
                if (c == '"')
                    m_state = State::RestQuoted;
                else if (lineEnd)
                    endRecord(onRecord);
                else
                    m_state = isSeparator(c) ? State::RestStart : State::RestPlain;
                break;
            }
        }
    }

    // The last line, when the text does not end with a line break.
    template <typename OnRecord> void finish(OnRecord &&onRecord)
    {
        if (m_state == State::Quoted || m_state == State::RestQuoted)
            m_openQuoteLine = m_recordLine;
        if (m_state != State::CellStart)
            endRecord(onRecord);
    }

    // The line of a quote never closed: the rest of the text was one cell. 0 if none.
    qsizetype openQuoteLine() const { return m_openQuoteLine; }
    // Lines counted so far, as a text editor numbers them.
    qsizetype line() const { return m_line; }

private:
    enum class State {
        CellStart,
        Plain,
        Quoted,
        QuoteInQuoted,
        RestStart,
        RestPlain,
        RestQuoted,
        RestQuoteInQuoted,
    };

    static bool isSeparator(char c) { return c == '\t' || c == ';' || c == ','; }

    void append(char c)
    {
        if (m_record.tooLong)
            return;
        if (m_record.cell.size() >= kMaxLine) {
            m_record.tooLong = true;
            m_record.cell.clear();
            return;
        }
        m_record.cell.append(c);
    }

    // Enough of the other cells to tell words from definitions.
    void keepRest(char c, bool lineEnd)
    {
        if (!lineEnd && m_record.rest.size() < kRestKept)
            m_record.rest.append(c);
    }

    void startRest(char separator)
    {
        m_record.separator = separator;
        m_state = State::RestStart;
    }

    template <typename OnRecord> void endRecord(OnRecord &onRecord)
    {
        onRecord(m_record);
        m_record = {};
        m_state = State::CellStart;
        m_recordLine = m_line;
        m_record.line = m_line;
    }

    State m_state = State::CellStart;
    bool m_afterCr = false;
    Record m_record;
    qsizetype m_line = 1;
    qsizetype m_recordLine = 1;
    qsizetype m_openQuoteLine = 0;
};

} // namespace dawgkyv
