#include "editors/optionsflags.h"

#include "common/settings.h"

namespace mercanta {

// The dialog shows each flag ticked when it is absent, "Enable New Explorer"
// too (the main window takes it as off).
OptionFlags OptionFlags::read()
{
    OptionFlags f;
    f.showTips = settings::ShowTipsAtStartup.read();
    f.smartWizards = settings::EnableSmartWizards.read();
    f.newExplorer = settings::EnableNewExplorer.readOr(true);
    return f;
}

void OptionFlags::write() const
{
    settings::ShowTipsAtStartup.write(showTips);
    settings::EnableSmartWizards.write(smartWizards);
    settings::EnableNewExplorer.write(newExplorer);
}

} // namespace mercanta
