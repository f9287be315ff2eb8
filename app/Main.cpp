// The process entry point: the platform starts and runs the application object.

#include "platform/afx/Platform.h"

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
