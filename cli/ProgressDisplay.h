#pragma once
// Shows how far the conversion of one input has got: on a terminal, one line
// redrawn in place with a bar, the percent, characters a second and the time
// left; elsewhere (a log, a pipe), a plain line at every tenth of the way.

#include <ostream>
#include <string>

namespace cli {

class ProgressDisplay {
public:
    ProgressDisplay(std::ostream& out, bool terminal, std::string label);

    // `done` of `total` characters after `elapsedSeconds`, of which `kept`
    // were kept from a run this one resumes and took no time.
    void Show(long long done, long long total, double elapsedSeconds, long long kept = 0);
    // Ends the line on a terminal.
    void Finish();

private:
    std::ostream& m_out;
    bool m_terminal;
    std::string m_label;
    int m_lastTenth = -1;
    bool m_drawn = false;
};

// "about 3 min left", "about 40 s left", or empty while there is no pace yet.
std::string TimeLeftWords(double elapsedSeconds, long long done, long long total, long long kept = 0);

}  // namespace cli
