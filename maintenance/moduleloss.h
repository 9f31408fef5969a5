#ifndef MODULELOSS_H
#define MODULELOSS_H

// What the user is told when the module went away while the editor waited on
// it (QMidiUtils::loseModule): the link's "Module not connected" and the way
// forward.

#include <QString>

class QMidiUtils;

namespace ModuleLoss {

// "Module not connected" with what to do next.
QString warning();

// `failure`, the text of an operation that did not succeed; the loss instead
// when the link lost the module (and has not been connected since).
QString textFor(const QMidiUtils &link, const QString &failure);

} // namespace ModuleLoss

#endif // MODULELOSS_H
