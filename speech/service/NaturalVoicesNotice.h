#pragma once
// What the window says once, as it opens, of the natural voices it does not
// offer (engine/voice/NaturalVoices.h): each folder that could not be used
// and why, those not checked in time with the command that checks them, or
// why none can be used. Empty when there is nothing to say.

#include "engine/voice/NaturalVoices.h"
#include "platform/afxcore/CString.h"

CString NaturalVoicesNotice(const engine::NaturalVoiceList& voices);
