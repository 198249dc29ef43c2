// Names that a screen reader says for controls whose text or symbol does not say what they are.
#pragma once

class QComboBox;
class QString;

namespace app {
// Names a combo box and the list of its drop-down part alike.
void name_combo(QComboBox* combo, const QString& name);
} // namespace app
