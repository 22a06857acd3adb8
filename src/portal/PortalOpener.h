#pragma once

#include <QString>

// What the portal window copies from the window that opens it: the status panels (0 the user and the time of
// access, 2 the key hint) and the header captions (office and employee; the selected company).
class PortalOpener
{
public:
    virtual ~PortalOpener() = default;
    virtual QString statusPanelText(int panel) const = 0;
    virtual QString officeCaption() const = 0;
    virtual QString companyCaption() const = 0;
};
