/*
 * Macros build one static table per class, each row pairing a message with a captureless lambda
 * that casts the target to the class and calls its member function. The class body carries the
 * declaring macro, and its source file lists the entries between the begin and end macros, which
 * together form the body of one static function. Tables are chained through a function pointer to
 * the base class's map, so a lookup can climb from the most derived class upwards.
 */
#pragma once
// Message maps: each class that handles messages lists (message, control id,
// notification) -> handler entries; a message is looked up in the class's own
// map first and then in its base classes' maps. Entries hold type-safe
// trampolines, so a handler with the wrong signature does not compile.

#include "platform/base/WinTypes.h"
#include "platform/afxcore/WinUser.h"

// Declared only by name here: the casts in the entries are compiled where a map is written, so the
// handler class must be complete there.
class CCmdTarget;
class CScrollBar;

// The control that sent a WM_HSCROLL (its window handle travels in lParam).
CScrollBar* AfxScrollBarFromParam(LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // 0 ends the table
    UINT nCode;     // notification code, for WM_COMMAND
    UINT nID;       // first control id, for WM_COMMAND
    UINT nLastID;   // last control id, for WM_COMMAND
    // Unpacks the raw parameters for one handler; its return value is the message's result.
    LRESULT (*pfn)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);
};

struct AFX_MSGMAP {
    // A function rather than a pointer to the map, so the base's table is built when first asked
    // for and no initialisation order between source files matters.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define afx_msg

// Leaves the access at protected, so members declared after it need their own access specifier.
#define DECLARE_MESSAGE_MAP()                      \
protected:                                         \
    static const AFX_MSGMAP* GetThisMessageMap();  \
    const AFX_MSGMAP* GetMessageMap() const override;

// The entries sit inside a member function, so their lambdas may call protected and private
// handlers. ThisClass is the name every entry macro casts to.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                   \
    {                                                                                 \
        using ThisClass [[maybe_unused]] = theClass;                                  \
        using TheBaseClass = baseClass;                                               \
        static const AFX_MSGMAP_ENTRY entries[] = {

// Supplies the zero row that ends the table. Each entry macro ends with its own comma, so entries
// are written without separators.
#define END_MESSAGE_MAP()                                                           \
        {0, 0, 0, 0, nullptr}};                                                     \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, entries}; \
        return &messageMap;                                                         \
    }

// First and last id are the same, so an entry answers for one control: code 0 with id 1001 gives
// the row {WM_COMMAND, 0, 1001, 1001, ...}. The handler takes no arguments.
#define ON_CONTROL(code, id, memberFxn)                                                     \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id),     \
     [](CCmdTarget* target, WPARAM, LPARAM) -> LRESULT {                                   \
         (static_cast<ThisClass*>(target)->*(memberFxn))();                                 \
         return 0;                                                                          \
     }},

#define ON_COMMAND(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)

// Like the other ON_WM_ entries it takes no handler name: the class must have a member of exactly
// the name called here.
#define ON_WM_SYSCOMMAND()                                                               \
    {WM_SYSCOMMAND, 0, 0, 0, [](CCmdTarget* target, WPARAM wParam, LPARAM lParam) -> LRESULT { \
         static_cast<ThisClass*>(target)->OnSysCommand(static_cast<UINT>(wParam), lParam);  \
         return 0;                                                                          \
     }},

#define ON_WM_PAINT()                                                                  \
    {WM_PAINT, 0, 0, 0, [](CCmdTarget* target, WPARAM, LPARAM) -> LRESULT {            \
         static_cast<ThisClass*>(target)->OnPaint();                                   \
         return 0;                                                                     \
     }},

// The icon handle itself is the message's result, so it is returned instead of 0.
#define ON_WM_QUERYDRAGICON()                                                          \
    {WM_QUERYDRAGICON, 0, 0, 0, [](CCmdTarget* target, WPARAM, LPARAM) -> LRESULT {    \
         return reinterpret_cast<LRESULT>(static_cast<ThisClass*>(target)->OnQueryDragIcon()); \
     }},

// wParam packs two 16-bit halves: 0x00320005 calls OnHScroll with code 5 and position 50. A
// position above 65535 does not fit.
#define ON_WM_HSCROLL()                                                                          \
    {WM_HSCROLL, 0, 0, 0, [](CCmdTarget* target, WPARAM wParam, LPARAM lParam) -> LRESULT {      \
         static_cast<ThisClass*>(target)->OnHScroll(LOWORD(wParam), HIWORD(wParam),              \
                                                    AfxScrollBarFromParam(lParam));              \
         return 0;                                                                               \
     }},

// The drop handle is passed on and not freed here, so that is left to OnDropFiles. HDROP comes
// from FileDrops.h, which a file using this entry must include.
#define ON_WM_DROPFILES()                                                                \
    {WM_DROPFILES, 0, 0, 0, [](CCmdTarget* target, WPARAM wParam, LPARAM) -> LRESULT {   \
         static_cast<ThisClass*>(target)->OnDropFiles(reinterpret_cast<HDROP>(wParam));  \
         return 0;                                                                       \
     }},

#define ON_WM_DESTROY()                                                                \
    {WM_DESTROY, 0, 0, 0, [](CCmdTarget* target, WPARAM, LPARAM) -> LRESULT {          \
         static_cast<ThisClass*>(target)->OnDestroy();                                 \
         return 0;                                                                     \
     }},

// The handler gets both parameters untouched and its own result goes back to the sender, so it
// must return an LRESULT.
#define ON_MESSAGE(message, memberFxn)                                                          \
    {static_cast<UINT>(message), 0, 0, 0, [](CCmdTarget* target, WPARAM wParam, LPARAM lParam) -> LRESULT { \
         return (static_cast<ThisClass*>(target)->*(memberFxn))(wParam, lParam);                \
     }},

// Only the timer's id is handed on; lParam is dropped.
#define ON_WM_TIMER()                                                                  \
    {WM_TIMER, 0, 0, 0, [](CCmdTarget* target, WPARAM wParam, LPARAM) -> LRESULT {     \
         static_cast<ThisClass*>(target)->OnTimer(static_cast<UINT_PTR>(wParam));      \
         return 0;                                                                     \
     }},
