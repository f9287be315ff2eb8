// A library in the place of sherpa-onnx's C interface library, that the
// runtime's loader must refuse: built once naming another version, once naming
// the pinned version but without the functions natural voices use.

extern "C" __attribute__((visibility("default"))) const char* SherpaOnnxGetVersionStr()
{
    return TEMBRIX_STAND_IN_VERSION;
}
