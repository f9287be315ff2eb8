#pragma once
// The application object: starts COM, runs the main dialog, and cleans up.

#include "platform/afx/Afx.h"

class CVelmoraApp : public CWinApp {
public:
    CVelmoraApp();

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CVelmoraApp theApp;
