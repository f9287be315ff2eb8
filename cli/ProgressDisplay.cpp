/*
 * Turns a count of characters done into progress text on a stream. Show works out the figures
 * first, then builds the whole line in a string stream before writing it. m_lastTenth and m_drawn
 * carry over between calls, and Finish follows the last Show so that a terminal's next output
 * starts on a new line.
 */
#include "cli/ProgressDisplay.h"

#include "convert/job/TimeLeft.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace cli {

namespace {

constexpr int kBarWidth = 24;

}  // namespace

std::string TimeLeftWords(double elapsedSeconds, long long done, long long total, long long kept)
{
    const std::optional<double> left = SecondsLeft(elapsedSeconds, done, total, kept);
    if (!left)
        return {};
    std::ostringstream words;
    // The unit is chosen before rounding up: 61 seconds gives "about 2 min left", 59.5 gives
    // "about 60 s left".
    if (*left >= 60)
        words << "about " << static_cast<long long>(std::ceil(*left / 60)) << " min left";
    else
        words << "about " << static_cast<long long>(std::ceil(*left)) << " s left";
    return words.str();
}

ProgressDisplay::ProgressDisplay(std::ostream& out, bool terminal, std::string label)
    : m_out(out), m_terminal(terminal), m_label(std::move(label))
{
}

void ProgressDisplay::Show(long long done, long long total, double elapsedSeconds, long long kept)
{
    if (total <= 0)
        return;
    // Keeps the bar's fill between 0 and kBarWidth; a negative length cast to size_t below would
    // ask for a huge string.
    done = std::clamp(done, 0LL, total);
    const int percent = static_cast<int>(done * 100 / total);
    const long long perSecond = CharactersPerSecond(elapsedSeconds, done, kept).value_or(0);
    const std::string left = TimeLeftWords(elapsedSeconds, done, total, kept);

    std::ostringstream line;
    if (m_terminal) {
        // Rounds down, so the last cell fills only at the end: 99 of 100 gives 23 cells of 24.
        const int filled = static_cast<int>(done * kBarWidth / total);
        // The carriage return and erase sequence clear the old line, so a shorter one leaves no
        // remains.
        line << "\r\033[K" << m_label << " [" << std::string(static_cast<std::size_t>(filled), '#')
             << std::string(static_cast<std::size_t>(kBarWidth - filled), '-') << "] " << percent << "%";
        if (perSecond > 0)
            line << "  " << perSecond << " chars/s";
        if (!left.empty())
            line << "  " << left;
        m_out << line.str() << std::flush;
        m_drawn = true;
        return;
    }
    const int tenth = percent / 10;
    // Starting from -1, the first call prints even at 0%; a jump from 9% to 35% prints one line.
    if (tenth <= m_lastTenth)
        return;
    m_lastTenth = tenth;
    line << m_label << ": " << percent << "%";
    if (perSecond > 0)
        line << ", " << perSecond << " chars/s";
    if (!left.empty())
        line << ", " << left;
    m_out << line.str() << '\n' << std::flush;
}

void ProgressDisplay::Finish()
{
    if (m_terminal && m_drawn)
        m_out << '\n' << std::flush;
    m_drawn = false;
}

}  // namespace cli
