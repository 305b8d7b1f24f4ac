// The service's leave to join a call's media room: where, with which token, and whether video may flow each way.
// The token is handed to the media session once; it is never stored or shown.
#pragma once

#include "base/record.h"

namespace dravik {

class CallTokenRecord : public Record {
public:
    using Record::Record;

    QString url() const { return text("url"); }
    QString token() const { return text("token"); }
    bool isVideo() const { return text("mode") == "video"; }
    bool videoOutput() const { return flag("video_output"); }
    bool peerVideoInput() const { return flag("peer_video_input"); }
};

} // namespace dravik
