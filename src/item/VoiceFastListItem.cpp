/*
 * Reads fast transcription task records and builds their cards from the shared upload-task card.
 */
#include "item/VoiceFastListItem.h"

VoiceFastInfo *VoiceFastInfo::fromJson(const QJsonObject &object)
{
    return readUploadTaskRecord<VoiceFastInfo>(object);
}

VoiceFastListItem::VoiceFastListItem(QWidget *parent)
    : QWidget(parent)
    , UploadTaskCard(this)
{
}
