#include "net/records/UploadData.h"

#include "net/JsonMap.h"

void UploadData::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "code", code);
    JsonMap::Read(j, "userData", userData);
    JsonMap::Read(j, "dataVersion", dataVersion);
}
