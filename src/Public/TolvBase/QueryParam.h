#pragma once

#include <QString>

// One parameter of a server request.
struct QueryParam
{
    bool isFile = false;
    QString name;
    QString value;       // the text value; for a file parameter the file's path
    QString displayName; // for a file parameter, the file name sent to the server
    QString contentType; // for a file parameter, its content type
};
