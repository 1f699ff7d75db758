// Reachable only through its own class loader: the system class loader cannot see it.
package org.kovrat.hidden;

public final class Hidden {
    public static int answer() {
        return 42;
    }
}
