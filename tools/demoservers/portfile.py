"""What the demo's servers share: telling the chosen port, and going away with
the script that started them."""
import os
import threading
import time


def write_port(path, port):
    # Whole or not at all: the demo script reads the file as soon as it exists.
    temporary = path + ".part"
    with open(temporary, "w", encoding="ascii") as f:
        f.write("%d\n" % port)
    os.replace(temporary, path)


def exit_with_parent():
    # A parent killed outright runs no clean-up: the server then ends by itself.
    parent = os.getppid()

    def watch():
        while os.getppid() == parent:
            time.sleep(1)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()
