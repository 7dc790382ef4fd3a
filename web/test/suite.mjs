// The page's suite, by concern; chromium.test.mjs, firefox.test.mjs and
// webkit.test.mjs run it in one browser each.
import './basics.mjs';
import './failures.mjs';
import './rows.mjs';
import './accessibility.mjs';
import './folders.mjs';
import './runs.mjs';
import './problems.mjs';
import './collecting.mjs';
import './looks.mjs';
