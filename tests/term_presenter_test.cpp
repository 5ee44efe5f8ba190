// The presenter in-process, the tty session replaced by a pipe whose output queue the
// test empties or holds.
#include "platform/terminal/term_presenter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/terminal/term_color_query.h"
#include "platform/terminal/term_palette_link.h"

namespace {

struct fake_link {
    int read_fd = -1, write_fd = -1;
    int unsent = 0;  // bytes the terminal has not taken: a frame still on its way
} link_state;

std::string take_output() {
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(link_state.read_fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

}  // namespace

long term_now_ms() { return 0; }
int term_session_fd() { return link_state.write_fd; }
int term_session_unsent_bytes() { return link_state.unsent; }
void term_session_set_in_flight(std::string_view) {}
void term_session_set_written(std::size_t) {}
void term_session_set_restore_bytes(std::string) {}
std::pair<int, int> term_session_size() { return {25, 80}; }

namespace {

class term_presenter_test : public ::testing::Test {
protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
        link_state = {fds[0], fds[1], 0};
        presenter.set_path(term_color_path::direct);
        presenter.set_size(25, 80);
        device.set_mode(19);
    }
    void TearDown() override {
        ::close(link_state.read_fd);
        ::close(link_state.write_fd);
    }
    void draw(int color) {
        device.set_color(static_cast<short>(color));
        device.fill_rect(3, 0, 0, 63, 63);
    }
    void present() { presenter.present(device, device.take_damage(), ""); }

    term_palette_link link;
    term_color_query query;
    term_presenter presenter{link, query};
    vga_device device;
};

// A frame falls due while the program is drawing (a query sent from inside one of its
// calls, the last frame just taken): it carries the query alone, none of the drawing
// not yet presented, and the program's next present draws it all.
TEST_F(term_presenter_test, AFrameDueWhileTheProgramDrawsSendsOnlyWhatWasQueued) {
    device.remap_entry(40, 0x00003F);  // red
    device.remap_entry(41, 0x003F00);  // green
    present();
    ASSERT_NE(take_output(), "");

    link_state.unsent = 1;  // the terminal has not taken the last frame
    draw(40);
    present();  // held: the red square waits in the pending damage
    EXPECT_EQ(take_output(), "");

    draw(41);  // drawing on, not presented yet
    link_state.unsent = 0;
    presenter.send("\033[>c");
    EXPECT_EQ(take_output(), "\033[>c");

    present();
    const std::string frame = take_output();
    EXPECT_NE(frame.find("0;255;0"), std::string::npos) << "the green square, as presented";
    EXPECT_EQ(frame.find("255;0;0"), std::string::npos) << "never the red one it covered";
}

// The program moved the text cursor and asked for it shown (from inside its call, so
// the frame falls due while the device differs from what was presented): the held
// frame comes with the next present, though that present brings no damage.
TEST_F(term_presenter_test, AHeldFrameComesWithTheNextPresentEvenWithoutDamage) {
    present();
    take_output();
    device.set_text_pos(5, 5);
    presenter.set_cursor_wanted(true);
    presenter.send("\033[>c");
    EXPECT_EQ(take_output(), "\033[>c");
    present();
    EXPECT_NE(take_output().find("\033[?25h"), std::string::npos) << "the cursor shown";
}

}  // namespace
