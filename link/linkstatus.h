#ifndef LINKSTATUS_H
#define LINKSTATUS_H

#include <QString>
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

// A code as a supporter reads it in a record or a history: the code and the
// status bar's English text for it ("253 Connected"); the code alone when
// the status bar knows no text for it.
inline QString linkStatusText(quint16 code)
{
    const char *name = nullptr;
    switch (LinkStatus(code)) {
    case LinkStatus::FlashSaved: name = "Save Flash OK"; break;
    case LinkStatus::FlashFailed: name = "Save Flash Error"; break;
    case LinkStatus::ParamsUploading: name = "Parameters Uploading..."; break;
    case LinkStatus::ParamsUploaded: name = "Parameters Uploaded"; break;
    case LinkStatus::Connected: name = "Connected"; break;
    case LinkStatus::Unconnected: name = "Unconnected"; break;
    case LinkStatus::Disconnected: name = "Disconnected"; break;
    }
    const QString number = QString::number(code);
    return name ? number + QLatin1Char(' ') + QLatin1String(name) : number;
}

#endif
