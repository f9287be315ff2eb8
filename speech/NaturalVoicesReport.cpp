// Tells the user, once a run as the window opens, which folders of natural
// voices are not offered and why: the voices were found, and those not yet
// checked checked, before the voice list was filled (engine::NaturalVoices).

#include "app/VelmoraDlg.h"
#include "speech/service/NaturalVoicesNotice.h"

LRESULT CVelmoraDlg::OnReportNaturalVoices(WPARAM, LPARAM)
{
    // Every window of the run lists the same voices; the first says it.
    static bool told = false;
    if (told)
        return 0;
    told = true;
    const CString notice = NaturalVoicesNotice(engine::NaturalVoices());
    if (!notice.IsEmpty())
        AfxMessageBox(notice, MB_OK);
    return 0;
}
