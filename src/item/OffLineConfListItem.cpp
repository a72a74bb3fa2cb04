/*
 * Reads an offline meeting record and builds its card through the shared upload-task template.
 */
#include "item/OffLineConfListItem.h"

OffLineConfInfo *OffLineConfInfo::fromJson(const QJsonObject &object)
{
    return readUploadTaskRecord<OffLineConfInfo>(object);
}

OffLineConfListItem::OffLineConfListItem(QWidget *parent)
    : QWidget(parent)
    , UploadTaskCard(this)
{
}
