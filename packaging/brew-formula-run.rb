# Runs a Homebrew formula's install and test blocks as written, without
# Homebrew, on this machine:
#   ruby packaging/brew-formula-run.rb FORMULA SOURCE PREFIX TESTPATH
# SOURCE is the formula's source, unpacked (its url's tarball, checked
# apart); PREFIX where it installs; TESTPATH the test's scratch folder.
# The few names of Homebrew's formula language that the release's formula
# uses are given here as Homebrew gives them: the class's fields, prefix,
# bin, doc, testpath, std_cmake_args, system (which fails on a command that
# fails) and assert_equal.
require "fileutils"
require "pathname"

class Formula
  FIELDS = {}
  %i[desc homepage url sha256 license].each do |field|
    define_singleton_method(field) { |value| FIELDS[field] = value }
  end
  def self.depends_on(_dependency); end
  def self.test(&block) = (@test = block)
  def self.test_block = @test

  def initialize(prefix, testpath)
    @prefix = Pathname(prefix)
    @testpath = Pathname(testpath)
  end
  attr_reader :prefix, :testpath

  def name = self.class.name.downcase
  def bin = prefix/"bin"
  def doc = prefix/"share/doc"/name

  def std_cmake_args
    %W[-DCMAKE_INSTALL_PREFIX=#{prefix} -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_BUILD_TYPE=Release
       -DCMAKE_FIND_FRAMEWORK=LAST -DCMAKE_VERBOSE_MAKEFILE=ON -Wno-dev -DBUILD_TESTING=OFF]
  end

  def system(*args)
    puts "==> #{args.join(" ")}"
    Kernel.system(*args.map(&:to_s)) or raise "failed: #{args.join(" ")}"
  end

  def assert_equal(expected, actual)
    raise "assert_equal: #{actual.inspect[0, 60]} is not #{expected.inspect[0, 60]}" unless expected == actual
  end
end

formula_file, source, prefix, testpath = ARGV
abort "usage: ruby brew-formula-run.rb FORMULA SOURCE PREFIX TESTPATH" unless testpath
load formula_file
klass = Object.const_get(File.basename(formula_file, ".rb").capitalize)
formula = klass.new(File.expand_path(prefix), File.expand_path(testpath))
Dir.chdir(source) { formula.install }
FileUtils.mkdir_p(testpath)
Dir.chdir(testpath) { formula.instance_eval(&klass.test_block) }
puts "the formula installs into #{prefix} and its test passes"
Formula::FIELDS.each { |k, v| puts "#{k} #{v}" }
