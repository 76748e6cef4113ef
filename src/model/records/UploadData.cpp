/*
 * Reads the cloud-save answer; code is stored as received, not acted on.
 */
#include "model/records/UploadData.h"

#include "model/JsonMap.h"

void UploadData::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "code", code);
    JsonMap::Read(j, "userData", userData);
    JsonMap::Read(j, "dataVersion", dataVersion);
}
