#pragma once
// The user-interface platform of one process: the toolkit, the Chinese texts
// of its standard dialogs and buttons, and the application's name. The entry
// point creates one before it calls the application's InitInstance; tests
// create one of their own.

#include <memory>

namespace afx {

class Platform {
public:
    Platform(int& argc, char** argv);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace afx

// The program's entry: starts the platform and runs the application object.
int AfxWinMain(int argc, char** argv);
