// Which axes and buttons of a joystick are which, from the maps its Linux
// device keeps (Allegro only numbers them). Kept apart from the files that
// include Allegro: the kernel's headers name keys (KEY_ESC...) too.
#include "platform/gamepad.h"

#include <string>

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

static_assert(pad_code_stick_x == ABS_X && pad_code_stick_y == ABS_Y &&
              pad_code_hat_x == ABS_HAT0X && pad_code_hat_y == ABS_HAT0Y &&
              pad_code_back == BTN_SELECT && pad_code_start == BTN_START,
              "the pad's codes are the kernel's");

pad_layout joystick_device_layout(int index)
{
    // Where Allegro's Linux joystick driver looks, in its order.
    std::string n = std::to_string(index);
    int fd = open(("/dev/input/js" + n).c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        fd = open(("/dev/js" + n).c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return pad_layout{};
    unsigned char axes = 0, buttons = 0;
    unsigned char axis_codes[ABS_CNT] = {};
    unsigned short button_codes[KEY_MAX - BTN_MISC + 1] = {};
    bool mapped = ioctl(fd, JSIOCGAXES, &axes) >= 0 && ioctl(fd, JSIOCGBUTTONS, &buttons) >= 0 &&
                  ioctl(fd, JSIOCGAXMAP, axis_codes) >= 0 &&
                  ioctl(fd, JSIOCGBTNMAP, button_codes) >= 0;
    close(fd);
    if (!mapped)
        return pad_layout{};
    return pad_layout_from_codes(axis_codes, axes, button_codes, buttons);
}
