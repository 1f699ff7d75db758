// A host class that has none of the methods the game calls (one has the wrong signature).
package org.kovrat.test;

public final class HostWithoutMethods {
    public static void jniViewUrl(int address) {}
}
