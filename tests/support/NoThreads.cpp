// Fault injection: loaded with LD_PRELOAD, makes every attempt to start a
// thread fail as it does when the system allows a user no more processes
// (ulimit -u), which root, who runs the tests, is never refused.

#include <cerrno>
#include <pthread.h>

extern "C" int pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
{
    return EAGAIN;
}
