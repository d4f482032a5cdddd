/*
 * Maps an embed to its kind by its type, and finds embed fields by exact, case-sensitive name;
 * with duplicate names the earliest field wins.
 */
#include "engine/render/message/EmbedFields.h"

namespace sw::render {

EmbedKind getEmbedKind(const model::Embed& embed) {
    return embedKindOfType(embed.type);
}

const model::EmbedField* tryGetEmbedField(const model::Embed& embed, std::string_view name) {
    for (const auto& field : embed.fields) {
        if (field.name == name) {
            return &field;
        }
    }
    return nullptr;
}

}  // namespace sw::render
