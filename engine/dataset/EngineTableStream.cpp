// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Table images of the table component: the whole table written to, or
// replaced from, a stream (the image format lives with TTableImage).

#include "engine/dataset/TableImage.h"
#include "engine/public/EngineTable.h"

namespace horvane::engine {

void TEngineTable::SaveToStream(TStream& target) {
  SaveDataSetToStream(*this, target);
}

void TEngineTable::LoadFromStream(TStream& source) {
  LoadDataSetFromStream(*this, source);
}

void TEngineTable::LoadFromSource(TImageSource& source) {
  LoadDataSetFromSource(*this, source);
}

void TEngineTable::LoadFromBlob(TEngineField& blobField) {
  LoadDataSetFromBlob(*this, blobField);
}

}  // namespace horvane::engine
