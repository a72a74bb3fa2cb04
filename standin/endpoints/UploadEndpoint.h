#pragma once

class StandInServer;

// The chunked audio upload ("/uploadvoice") and the audio download
// ("/Attachment/<user>/<path>").
class UploadEndpoint
{
public:
    static void install(StandInServer &server);
};
