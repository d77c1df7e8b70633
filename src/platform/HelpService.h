// Shows the program's help pages: the contents or a topic by its context number.
#pragma once

class QWidget;

class HelpService {
public:
    virtual ~HelpService() = default;
    virtual void showContents() = 0;
    virtual void showTopic(int helpContext) = 0;
};
