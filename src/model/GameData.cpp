/*
 * The constructor loads the upload version from local storage, and SetUploadVersion changes the
 * member and the stored value together.
 */
#include "model/GameData.h"

#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

GameData::GameData() {
    uploadVersion = LocalStorage::GetLongInt(LocalStorageKeys::UPLOAD_VERSION, 0);
    if (uploadVersion <= 0) SetUploadVersion(1);
}

void GameData::SetUploadVersion(int64_t version) {
    uploadVersion = version;
    LocalStorage::SetLongInt(LocalStorageKeys::UPLOAD_VERSION, version);
}
