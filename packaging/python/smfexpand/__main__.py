"""``python -m smfexpand SOURCE DEST``: runs the program, as ``smfexpand``."""

import sys

from smfexpand import main

sys.exit(main())
