// The speech side of the main dialog: setting up the format and voice lists,
// the audio output and the sliders, and following the user's choices.

#include "app/VelmoraDlg.h"
#include "platform/base/SystemInfo.h"
#include "speech/service/FormatTable.h"
#include "speech/service/SpeechObjects.h"

HRESULT FillVoiceList(HWND hList)
{
    CComPtr<ISpObjectTokenCategory> category;
    HRESULT hr = MakeCategory(SPCAT_VOICES, &category, FALSE);
    CComPtr<IEnumSpObjectTokens> tokens;
    if (SUCCEEDED(hr))
        hr = category->EnumTokens(nullptr, nullptr, &tokens);
    category.Release();
    if (hr != S_OK)
        return SPERR_NO_MORE_ITEMS;

    HRESULT status = S_OK;  // of the last token taken
    bool selected = false;
    ISpObjectToken* token = nullptr;
    while (tokens->Next(1, &token, nullptr) == S_OK) {
        WCHAR* description = nullptr;
        status = DescribeToken(token, &description, GetUserDefaultUILanguage());
        if (FAILED(status)) {
            token->Release();
        } else {
            const LRESULT index = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description));
            if (index == CB_ERR || index == CB_ERRSPACE) {
                status = E_OUTOFMEMORY;
                token->Release();
            } else {
                // The item owns the token from here on.
                SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(token));
                // The first voice listed is the one selected, wherever the sorting puts it.
                if (!selected) {
                    SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
                    selected = true;
                }
            }
        }
        CoTaskMemFree(description);
        token = nullptr;
    }
    return status;
}

BOOL CVelmoraDlg::InitSpeech()
{
    HRESULT hr = S_OK;

    // The format list: each entry carries the code of the format its text names,
    // attached at the position the sorted list gave it.
    for (int i = 0; i < kFormatCount; ++i) {
        const LRESULT index = SendDlgItemMessage(IDC_FORMAT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g_FormatNames[i]));
        SendDlgItemMessage(IDC_FORMAT, CB_SETITEMDATA, static_cast<WPARAM>(index), g_FormatCodes[i]);
    }

    if (!m_cpVoice)
        hr = E_FAIL;

    if (SUCCEEDED(hr)) {
        // Mark the format the voice speaks in now.
        CComPtr<ISpStreamFormat> stream;
        if (m_cpVoice->GetOutputStream(&stream) != S_OK) {
            SendDlgItemMessage(IDC_FORMAT, CB_SETCURSEL, 0);
        } else {
            AudioFormat format;
            hr = ReadStreamFormat(format, stream);
            if (SUCCEEDED(hr)) {
                const SPSTREAMFORMAT code = CodeFromFormat(format);
                const LRESULT count = SendDlgItemMessage(IDC_FORMAT, CB_GETCOUNT);
                for (LRESULT i = 0; i < count; ++i)
                    if (SendDlgItemMessage(IDC_FORMAT, CB_GETITEMDATA, static_cast<WPARAM>(i)) == code) {
                        SendDlgItemMessage(IDC_FORMAT, CB_SETCURSEL, static_cast<WPARAM>(i));
                        break;
                    }
            }
        }

        if (SUCCEEDED(hr))
            hr = FillVoiceList(::GetDlgItem(m_hWnd, IDC_VOICE));

        if (SUCCEEDED(hr)) {
            // The default audio output; without one, the start goes on.
            CComPtr<ISpObjectTokenCategory> category;
            if (SUCCEEDED(MakeCategory(SPCAT_AUDIOOUT, &category, TRUE))) {
                WCHAR* id = nullptr;
                if (SUCCEEDED(category->GetDefaultTokenId(&id))) {
                    CComPtr<ISpObjectToken> token;
                    const HRESULT made = MakeToken(id, &token);
                    CoTaskMemFree(id);
                    category.Release();
                    if (SUCCEEDED(made))
                        token->CreateInstance(nullptr, CLSCTX_ALL, IID_ISpAudio, reinterpret_cast<void**>(&m_cpOutAudio));
                }
            }
        }

        // The voice follows the list's selection, whatever happened above.
        ChangeVoice();
    }

    if (SUCCEEDED(hr))
        hr = m_cpVoice->SetInterest(SPFEI_ALL_TTS_EVENTS, SPFEI_ALL_TTS_EVENTS);
    if (SUCCEEDED(hr))
        hr = m_cpVoice->GetRate(&m_lRate);
    if (SUCCEEDED(hr)) {
        SendDlgItemMessage(IDC_RATE, TBM_SETRANGE, TRUE, MAKELONG(static_cast<WORD>(SPMIN_RATE), SPMAX_RATE));
        SendDlgItemMessage(IDC_RATE, TBM_SETPOS, TRUE, m_lRate);
        SendDlgItemMessage(IDC_RATE, TBM_SETPAGESIZE, 1, 5);
        hr = m_cpVoice->GetVolume(&m_usVolume);
    }
    if (SUCCEEDED(hr)) {
        SendDlgItemMessage(IDC_VOLUME, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
        SendDlgItemMessage(IDC_VOLUME, TBM_SETPOS, TRUE, m_usVolume);
        SendDlgItemMessage(IDC_VOLUME, TBM_SETPAGESIZE, 1, 10);
        return TRUE;
    }

    AfxMessageBox(kSpeechStartFailure, MB_OK);
    SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
    return FALSE;
}

HRESULT CVelmoraDlg::ChangeVoice()
{
    HWND hList = ::GetDlgItem(m_hWnd, IDC_VOICE);
    ISpObjectToken* listToken = nullptr;
    const LRESULT selection = SendMessageW(hList, CB_GETCURSEL, 0, 0);
    if (selection != CB_ERR)
        listToken = reinterpret_cast<ISpObjectToken*>(SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0));

    CComPtr<ISpObjectToken> current;
    HRESULT hr = m_cpVoice->GetVoice(&current);
    if (FAILED(hr))
        return hr;
    // The same object: nothing to do. Another object naming the same voice
    // counts as different, so the voice is always set at start.
    if (current == listToken)
        return hr;

    hr = m_cpVoice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
    if (FAILED(hr))
        return hr;
    return m_cpVoice->SetVoice(listToken);
}

void CVelmoraDlg::OnCbnSelchangeVoice()
{
    BeginWaitCursor();
    if (FAILED(ChangeVoice()))
        AfxMessageBox(u"更换语音失败", MB_OK);
    EndWaitCursor();
}

void CVelmoraDlg::OnCbnSelchangeFormat()
{
    BeginWaitCursor();
    const LRESULT selection = SendDlgItemMessage(IDC_FORMAT, CB_GETCURSEL);
    const auto code = static_cast<SPSTREAMFORMAT>(SendDlgItemMessage(IDC_FORMAT, CB_GETITEMDATA, static_cast<WPARAM>(selection)));
    AudioFormat format;
    FormatFromCode(code, &format.formatId, &format.waveFormat);
    // FALSE: the voice may not change the device's format.
    if (!m_cpOutAudio || FAILED(m_cpOutAudio->SetFormat(format.formatId, format.waveFormat)) ||
        FAILED(m_cpVoice->SetOutput(m_cpOutAudio, FALSE)))
        AfxMessageBox(u"不支持的格式", MB_OK);
    EndWaitCursor();
}

void CVelmoraDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // Every notification, each move of a dragged thumb included, sets the voice again.
    HRESULT hr = S_OK;
    if (pScrollBar && pScrollBar == GetDlgItem(IDC_VOLUME))
        hr = m_cpVoice->SetVolume(static_cast<USHORT>(pScrollBar->SendMessage(TBM_GETPOS)));
    else if (pScrollBar && pScrollBar == GetDlgItem(IDC_RATE))
        hr = m_cpVoice->SetRate(static_cast<LONG>(pScrollBar->SendMessage(TBM_GETPOS)));
    if (FAILED(hr))
        AfxMessageBox(u"设置音量或语速失败", MB_OK);
    CDialogEx::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CVelmoraDlg::OnDestroy()
{
    // The voice list's items own their tokens for as long as the list exists.
    HWND hList = ::GetDlgItem(m_hWnd, IDC_VOICE);
    const LRESULT count = SendMessageW(hList, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (auto* token = reinterpret_cast<ISpObjectToken*>(SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)))
            token->Release();
    CDialogEx::OnDestroy();
}
