#!/usr/bin/python3
# A drag source for the page's suite in Firefox and WebKit: a small GTK 3
# window that offers the paths it is given as text/uri-list, as a file
# manager does, so that a pointer driven over the X server (xdotool, see
# display.mjs) drags real files and folders onto the browser by XDND.
#   drag-source.py X Y SECONDS PATH...
# It shows itself at X, Y, prints "ready X Y WIDTH HEIGHT" once on the
# screen, "sent" each time a target asks for the paths, "failed N" if the
# drag failed (N is GTK's GtkDragResult), and "end" when the drag is over;
# a moment after, it quits (status 0, or 1 if the drag failed). After
# SECONDS it quits whatever happened, with status 2.
import sys
import gi

gi.require_version('Gtk', '3.0')
gi.require_version('Gdk', '3.0')
from gi.repository import Gdk, GLib, Gtk, Gio  # noqa: E402


def say(line: str) -> None:
    print(line, flush=True)


def main(argv: list[str]) -> int:
    x, y, seconds = int(argv[1]), int(argv[2]), int(argv[3])
    uris = [Gio.File.new_for_path(path).get_uri() for path in argv[4:]]
    status = {'code': 2}
    # A pop-up window is placed where it is asked, with or without a
    # window manager.
    window = Gtk.Window(type=Gtk.WindowType.POPUP)
    window.move(x, y)
    window.set_default_size(160, 120)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label='drag me'))
    window.add(box)
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK,
                        [Gtk.TargetEntry.new('text/uri-list', 0, 0)],
                        Gdk.DragAction.COPY)

    def data_get(_widget: Gtk.Widget, _context: Gdk.DragContext, selection: Gtk.SelectionData,
                 _info: int, _time: int) -> None:
        selection.set_uris(uris)
        say('sent')

    def drag_end(_widget: Gtk.Widget, _context: Gdk.DragContext) -> None:
        say('end')
        if status['code'] == 2:
            status['code'] = 0
        # The target may still be reading the data: quit a moment after.
        GLib.timeout_add(200, Gtk.main_quit)

    def drag_failed(_widget: Gtk.Widget, _context: Gdk.DragContext, result: Gtk.DragResult) -> bool:
        say(f'failed {int(result)}')
        status['code'] = 1
        return False

    def mapped(widget: Gtk.Widget, _event: Gdk.Event) -> bool:
        allocation = widget.get_allocation()
        origin = widget.get_window().get_origin()
        say(f'ready {origin.x} {origin.y} {allocation.width} {allocation.height}')
        return False

    box.connect('drag-data-get', data_get)
    box.connect('drag-end', drag_end)
    box.connect('drag-failed', drag_failed)
    window.connect('map-event', mapped)
    GLib.timeout_add_seconds(seconds, Gtk.main_quit)
    window.show_all()
    Gtk.main()
    return status['code']


if __name__ == '__main__':
    sys.exit(main(sys.argv))
