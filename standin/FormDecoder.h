#pragma once

#include "HttpTypes.h"

// Decodes the body of a form post (URL-encoded or multipart) into the
// request's ordered fields.
namespace FormDecoder {
void decode(const QString &contentType, const QByteArray &body, StandInRequest *request);
}
