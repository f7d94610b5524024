#ifndef LINKSTATUS_H
#define LINKSTATUS_H

#include <QtGlobal>

// The codes the link reports with statusChangedText(quint16), which the
// status bar turns into texts.
enum class LinkStatus : quint16 {
    FlashSaved = 1,          ///< the module's flash answer byte itself
    FlashFailed = 129,       ///< likewise (0x81)
    ParamsUploading = 251,   ///< a write-parameters frame goes out
    ParamsUploaded = 252,    ///< the module confirmed the written parameters
    Connected = 253,         ///< the first valid frame: the link is up
    Unconnected = 254,       ///< never sent by the link; the status bar knows its text
    Disconnected = 255,      ///< closed by the user, or the module fell silent
};

#endif
