<?php
/*
 * Loads WordPress from its Debian install (/usr/share/wordpress) on a
 * database given on the command line or in the environment, without
 * Debian's wp-config.php: that one picks /etc/wordpress/config-<host>.php by
 * the request's host name, which a command line has none of, and answers 404
 * when it finds none.
 *
 * Connection (an option wins over its variable):
 *   --host H      VARNEL_DB_HOST      (default 127.0.0.1)
 *   --port N      VARNEL_DB_PORT      (default 3306)
 *   --socket P    VARNEL_DB_SOCKET    (a Unix socket: host and port are not used)
 *   --user U      VARNEL_DB_USER      (default root)
 *   --password W  VARNEL_DB_PASSWORD  (better in the environment: a command
 *                                      line shows in every user's process list)
 *   --database D  VARNEL_DB_NAME      (required)
 *   --prefix P    VARNEL_TABLE_PREFIX (default wp_)
 *   --wordpress DIR                   WordPress's folder (default /usr/share/wordpress)
 *
 * Everything but the script's own results goes to stderr, and any way out
 * that is not the script's own end (wp_die, a fatal error, an exit deep in
 * WordPress) exits 1, so that a caller reading stdout never takes an error
 * page for an answer.
 */

// Errors and warnings go to stderr, never into stdout, which the caller parses.
ini_set('display_errors', 'stderr');
ini_set('log_errors', '0');
error_reporting(E_ALL & ~E_DEPRECATED & ~E_USER_DEPRECATED);

$website_check_done = false;
register_shutdown_function(function () {
    global $website_check_done;
    if (!$website_check_done) {
        fwrite(STDERR, basename($_SERVER['argv'][0]) . ": WordPress ended the script before it was done\n");
        exit(1);
    }
});

// Exit status 1 for a failure, 2 for a mistake in the arguments.
function website_fail($message, $status = 1)
{
    global $website_check_done;
    fwrite(STDERR, basename($_SERVER['argv'][0]) . ': ' . $message . "\n");
    $website_check_done = true;
    exit($status);
}

/*
 * Parses --name VALUE and --name=VALUE. $known lists the options the script
 * takes, each giving its value or null, and $flags those without a value,
 * each giving true or false. Anything else is refused.
 */
function website_options(array $known, array $flags = array())
{
    $values = array_fill_keys($known, null) + array_fill_keys($flags, false);
    $args = array_slice($_SERVER['argv'], 1);
    for ($i = 0; $i < count($args); $i++) {
        $arg = $args[$i];
        if (!preg_match('/^--([a-z-]+)(?:=(.*))?$/s', $arg, $m) || !array_key_exists($m[1], $values)) {
            website_fail("unknown argument '$arg'", 2);
        }
        if (in_array($m[1], $flags, true)) {
            if (isset($m[2])) {
                website_fail("--{$m[1]} takes no value", 2);
            }
            $values[$m[1]] = true;
        } elseif (isset($m[2])) {
            $values[$m[1]] = $m[2];
        } elseif ($i + 1 < count($args)) {
            $values[$m[1]] = $args[++$i];
        } else {
            website_fail("--{$m[1]} needs a value", 2);
        }
    }
    return $values;
}

function website_setting($options, $name, $variable, $default = null)
{
    if (isset($options[$name])) {
        return $options[$name];
    }
    $value = getenv($variable);
    return ($value !== false && $value !== '') ? $value : $default;
}

/*
 * Defines what wp-config.php would; the script then requires wp-settings.php
 * itself, at file scope, where WordPress expects to be loaded. $installing is
 * for wp_install(): WordPress then skips its check that the site exists.
 */
function website_configure(array $options, $installing)
{
    $root = rtrim($options['wordpress'] ?? '/usr/share/wordpress', '/') . '/';
    if (!is_file($root . 'wp-settings.php')) {
        website_fail("no WordPress in $root (the Debian package wordpress installs it)");
    }
    if (!extension_loaded('mysqli')) {
        website_fail('PHP has no mysqli (the Debian package php-mysql)');
    }
    $database = website_setting($options, 'database', 'VARNEL_DB_NAME');
    if ($database === null) {
        website_fail('no database: --database or VARNEL_DB_NAME', 2);
    }
    $socket = website_setting($options, 'socket', 'VARNEL_DB_SOCKET');
    if ($socket !== null) {
        // wpdb takes "host:/socket"; mysqli uses the socket for localhost only.
        $host = 'localhost:' . $socket;
    } else {
        $host = website_setting($options, 'host', 'VARNEL_DB_HOST', '127.0.0.1') . ':'
            . website_setting($options, 'port', 'VARNEL_DB_PORT', '3306');
    }
    $prefix = website_setting($options, 'prefix', 'VARNEL_TABLE_PREFIX', 'wp_');
    if (!preg_match('/^[A-Za-z0-9_]+$/', $prefix)) {
        // WordPress's own rule for $table_prefix.
        website_fail("table prefix '$prefix' may hold only letters, digits and underscores", 2);
    }

    define('ABSPATH', $root);
    define('DB_NAME', $database);
    define('DB_USER', website_setting($options, 'user', 'VARNEL_DB_USER', 'root'));
    define('DB_PASSWORD', website_setting($options, 'password', 'VARNEL_DB_PASSWORD', ''));
    define('DB_HOST', $host);
    define('DB_CHARSET', 'utf8mb4');
    define('DB_COLLATE', '');
    // The site's address: WordPress would take it from the request otherwise.
    define('WP_HOME', 'http://website-check.test');
    define('WP_SITEURL', 'http://website-check.test');
    // Plugins and themes of this machine's WordPress play no part, and nothing
    // is written into its folders: an empty content folder of our own.
    $content = sys_get_temp_dir() . '/website-check-' . getmypid() . '-' . bin2hex(random_bytes(4));
    if (!mkdir($content, 0700)) {
        website_fail("cannot make $content");
    }
    register_shutdown_function(function () use ($content) {
        @rmdir($content);
    });
    define('WP_CONTENT_DIR', $content);
    define('DISABLE_WP_CRON', true);
    define('WP_DEBUG', false);
    if ($installing) {
        define('WP_INSTALLING', true);
    }
    $_SERVER['HTTP_HOST'] = 'website-check.test';
    $_SERVER['SERVER_NAME'] = 'website-check.test';
    $_SERVER['REQUEST_URI'] = '/';
    $_SERVER['REQUEST_METHOD'] = 'GET';

    $GLOBALS['table_prefix'] = $prefix;

    // wp-settings.php requires plugin.php once, so it may come first: the
    // filters below must be in place before WordPress connects.
    require_once ABSPATH . 'wp-includes/plugin.php';
    add_filter('wp_die_handler', function () {
        return 'website_die';
    });
    foreach (array('wp_die_ajax_handler', 'wp_die_json_handler', 'wp_die_jsonp_handler', 'wp_die_xmlrpc_handler') as $hook) {
        add_filter($hook, function () {
            return 'website_die';
        });
    }
    // No request leaves the machine (the permalink test of wp_install(), cron,
    // update checks).
    add_filter('pre_http_request', function () {
        return new WP_Error('website_check_offline', 'no HTTP requests in the website check');
    });

}

/*
 * What follows the load: wpdb prints its errors as HTML on stdout when shown;
 * the scripts look at last_error instead, and error_log() already puts them
 * on stderr.
 */
function website_loaded()
{
    global $wpdb;
    $wpdb->hide_errors();
}

function website_die($message, $title = '', $args = array())
{
    if (is_wp_error($message)) {
        $message = $message->get_error_message();
    }
    $text = trim(html_entity_decode(wp_strip_all_tags((string) $message), ENT_QUOTES, 'UTF-8'));
    // WordPress's page on a failed connect leaves out the server's reason.
    if (mysqli_connect_errno()) {
        $text .= ' (' . mysqli_connect_error() . ')';
    }
    website_fail('WordPress stopped: ' . preg_replace('/\s+/', ' ', $text));
}

function website_done($status = 0)
{
    global $website_check_done;
    $website_check_done = true;
    exit($status);
}
